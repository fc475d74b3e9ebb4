/*
 * Builds the files the tests drop on the converter: canonical 44-byte PCM WAV headers, WAV files
 * whose data is left sparse, raw files of a repeating pattern, and track sizes that fill the 16
 * MiB image exactly after its directory. Put16 and Put32 write every multi-byte field
 * little-endian.
 */
#include "tests/support/wav_fixture.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace tornavex::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Written down here rather than taken from the converter, so that a wrong
// layout there does not move the expectations with it.
constexpr std::uint32_t kImageBytes = 16'777'216;
constexpr std::uint32_t kEntryBytes = 16;

void Put16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutText(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace

Bytes CanonicalWavHeader(std::uint32_t channels, std::uint32_t rate, std::uint32_t bits, std::uint32_t data_bytes) {
  Bytes out;
  PutText(out, "RIFF");
  // The RIFF size counts everything after this field: the 36 header bytes that follow plus the
  // data.
  Put32(out, 36 + data_bytes);
  PutText(out, "WAVEfmt ");
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, channels);
  Put32(out, rate);
  // Byte rate and block align; for 2 channels at 44100 Hz and 16 bits these are 176400 and 4.
  Put32(out, rate * channels * bits / 8);
  Put16(out, channels * bits / 8);
  Put16(out, bits);
  PutText(out, "data");
  Put32(out, data_bytes);
  return out;
}

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteWavFile(const std::filesystem::path& path, std::uint32_t channels, std::uint32_t rate,
                  std::uint32_t bits, std::uint32_t data_bytes) {
  const Bytes header = CanonicalWavHeader(channels, rate, bits, data_bytes);
  WriteBytes(path, header);
  // resize_file extends the file with zeros without writing them, so a file that announces
  // hundreds of megabytes of data takes only its header on disk.
  std::filesystem::resize_file(path, header.size() + data_bytes);
}

void WritePatternFile(const std::filesystem::path& path, std::uint32_t size) {
  std::ofstream out(path, std::ios::binary);
  std::string piece(64 * 1024, '\0');
  // The pattern repeats every 251 bytes within a piece; 65536 is not a multiple of 251, so it
  // restarts at each 64 KiB boundary.
  for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>(i * 37 % 251);
  for (std::uint32_t written = 0; written < size;) {
    const auto n = std::min<std::uint32_t>(size - written, static_cast<std::uint32_t>(piece.size()));
    out.write(piece.data(), n);
    written += n;
  }
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// For 1 track the room is 16,777,216 - 5 x 16 = 16,777,136, the figure the capacity test expects
// from TrackDataRoom(1); for 3 tracks it is 16,777,040, split as 5,592,346, 5,592,346 and
// 5,592,348.
std::vector<std::uint32_t> SizesThatFillTheImage(int track_count) {
  const auto count = static_cast<std::uint32_t>(track_count);
  // The directory: a header entry, one entry per track, the track-info
  // entry, and a two-entry info record per track.
  const std::uint32_t room = kImageBytes - (3 * count + 2) * kEntryBytes;
  std::vector<std::uint32_t> sizes(count, room / count);
  // The last track takes what the equal shares leave, so the sizes add up to the room exactly.
  sizes.back() = room - (count - 1) * (room / count);
  return sizes;
}

}  // namespace tornavex::testing
