// Files for the tests to drop on the converter: canonical WAV headers, raw
// files of a known pattern, and track sizes that fill the image.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tornavex::testing {

// The 44-byte RIFF header of plain PCM with nothing between "fmt " and "data".
std::vector<std::uint8_t> CanonicalWavHeader(std::uint32_t channels, std::uint32_t rate, std::uint32_t bits,
                                             std::uint32_t data_bytes);

// Throws when the file cannot be written, so a test never runs on a missing file.
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// The header, then `data_bytes` of zeros left sparse: only the header is
// ever read.
void WriteWavFile(const std::filesystem::path& path, std::uint32_t channels, std::uint32_t rate,
                  std::uint32_t bits, std::uint32_t data_bytes);

// `size` bytes of a repeating pattern, written in small pieces so that the
// test itself holds no big buffer while a run's memory is measured.
void WritePatternFile(const std::filesystem::path& path, std::uint32_t size);

// Track sizes that fill the room after the directory to its last byte,
// while the whole seconds still pass the capacity test.
std::vector<std::uint32_t> SizesThatFillTheImage(int track_count);

}  // namespace tornavex::testing
