// The image's directory: a header, one entry and one info record per track
// and the entry that points at the info records. The records are built here
// from titles and sizes alone, so a directory can be made without any file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "converter/program.h"

namespace tornavex {

// Every number in the image is a 24-bit REU address or length.
inline constexpr std::size_t kAddressSize = 3;
inline constexpr std::int64_t kLargestAddress = 0xFF'FFFF;

inline constexpr std::string_view kImageTag = "TORNAVEX02REUFS";
inline constexpr std::size_t kImageHeaderSize = 16;
static_assert(kImageTag.size() + 1 == kImageHeaderSize, "tag and entry count");

// Track entries and the track-info entry share one shape: a name, a start
// and a length.
inline constexpr std::size_t kEntryNameSize = 10;
inline constexpr std::size_t kEntrySize = 16;
static_assert(kEntryNameSize + 2 * kAddressSize == kEntrySize, "name, start, length");

// The format bytes the player expects after a title: every track is made
// as 8-bit samples at 15,638 Hz.
inline constexpr std::array<std::uint8_t, 3> kTrackFormat = {1, 8, 246};
inline constexpr std::size_t kInfoRecordSize = 32;
static_assert(kTitleLength + kTrackFormat.size() == kInfoRecordSize, "title and format");

static_assert(DataStart(0) == kImageHeaderSize + kEntrySize);
static_assert(DataStart(1) == DataStart(0) + kEntrySize + kInfoRecordSize);

using ImageHeader = std::array<std::uint8_t, kImageHeaderSize>;
using DirectoryEntry = std::array<std::uint8_t, kEntrySize>;
using InfoRecord = std::array<std::uint8_t, kInfoRecordSize>;

// Writes a value as three bytes, most significant first. Values outside
// 0 to 0xFFFFFF are held at the nearest end rather than wrapped, so a bad
// value can never turn into a small address inside the directory.
void PutAddress(std::span<std::uint8_t, kAddressSize> out, std::int64_t value);

ImageHeader MakeImageHeader(int track_count);
DirectoryEntry MakeTrackEntry(int number, std::int64_t start, std::int64_t length);
DirectoryEntry MakeTrackInfoEntry(int track_count);
InfoRecord MakeInfoRecord(const std::string& title);

// One record of the directory and the 0-based offset it is written at.
struct DirectoryWrite {
  std::int64_t offset = 0;
  std::vector<std::uint8_t> bytes;
};

// The directory's records for the tracks' titles and sizes, in the order the
// image writer puts them down.
std::vector<DirectoryWrite> PlanDirectory(std::span<const Track> tracks);
// The same records laid out as the image's first DataStart bytes.
std::vector<std::uint8_t> BuildDirectory(std::span<const Track> tracks);

// Writes the image in the source folder, zero-filled to kImageSize with the
// selection's directory at its start, and sets where track 1's bytes go.
void WriteImageDirectory(Program& program);

}  // namespace tornavex
