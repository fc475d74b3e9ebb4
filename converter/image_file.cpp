/*
 * Builds the image's directory from track titles and sizes and writes it into a zero-filled image
 * file. PlanDirectory puts the 16-byte header at offset 0, track N's entry at 16·N, the info entry
 * after the last track entry, and the 32-byte info records after that. Each track's start runs
 * from DataStart(count) onward by the sizes before it. WriteImageDirectory writes this plan
 * through the platform, then sets write_position so the conversion stage puts track 1 right after
 * the directory.
 */
#include "converter/image_file.h"

#include <algorithm>
#include <cassert>

#include "converter/screen_codes.h"

namespace tornavex {
namespace {

constexpr std::string_view kTrackEntryName = "TRACK ";
constexpr std::string_view kTrackInfoName = "TRACKINFOS";
static_assert(kTrackEntryName.size() + 4 == kEntryNameSize, "\"TRACK \", two digits, two blanks");
static_assert(kTrackInfoName.size() == kEntryNameSize);

template <std::size_t Size>
std::vector<std::uint8_t> Bytes(const std::array<std::uint8_t, Size>& record) {
  return {record.begin(), record.end()};
}

// The name fills bytes 0 to 9, the start bytes 10 to 12 and the length bytes 13 to 15; the assert
// requires a name of exactly ten characters.
DirectoryEntry MakeEntry(std::string_view name, std::int64_t start, std::int64_t length) {
  assert(name.size() == kEntryNameSize);
  DirectoryEntry entry{};
  std::copy(name.begin(), name.end(), entry.begin());
  auto field = std::span(entry).subspan<kEntryNameSize>();
  PutAddress(field.first<kAddressSize>(), start);
  PutAddress(field.last<kAddressSize>(), length);
  return entry;
}

}  // namespace

// Example: 0x123456 becomes 0x12, 0x34, 0x56; a negative value gives three zero bytes, and
// 16,777,216 gives three 0xFF bytes.
void PutAddress(std::span<std::uint8_t, kAddressSize> out, std::int64_t value) {
  const std::int64_t held = std::clamp<std::int64_t>(value, 0, kLargestAddress);
  out[0] = static_cast<std::uint8_t>(held >> 16);
  out[1] = static_cast<std::uint8_t>((held >> 8) & 0xFF);
  out[2] = static_cast<std::uint8_t>(held & 0xFF);
}

ImageHeader MakeImageHeader(int track_count) {
  ImageHeader header{};
  std::copy(kImageTag.begin(), kImageTag.end(), header.begin());
  // The number of 16-byte entries that follow: the tracks' and the info entry.
  header[kImageTag.size()] = static_cast<std::uint8_t>(track_count + 1);
  return header;
}

DirectoryEntry MakeTrackEntry(int number, std::int64_t start, std::int64_t length) {
  std::string name(kTrackEntryName);
  // Two digits for numbers 1 to 14, so track 7 is named "TRACK 07  ".
  name += static_cast<char>('0' + number / 10);
  name += static_cast<char>('0' + number % 10);
  name += "  ";
  return MakeEntry(name, start, length);
}

DirectoryEntry MakeTrackInfoEntry(int track_count) {
  // The info records follow the header, the track entries and this entry.
  return MakeEntry(kTrackInfoName, std::int64_t{kEntrySize} * (track_count + 2),
                   std::int64_t{kInfoRecordSize} * track_count);
}

InfoRecord MakeInfoRecord(const std::string& title) {
  InfoRecord record{};
  const std::string codes = ToScreenCodes(title, kTitleLength);
  assert(codes.size() == kTitleLength);
  // The title becomes bytes 0 to 28 and the three format bytes become bytes 29 to 31.
  std::copy_n(codes.begin(), std::min<std::size_t>(codes.size(), kTitleLength), record.begin());
  std::copy(kTrackFormat.begin(), kTrackFormat.end(), record.begin() + kTitleLength);
  return record;
}

// For two tracks of 1000 and 500 bytes: header at 0, entries at 16 and 32, info entry at 48, info
// records at 64 and 96, and the tracks start at 128 and 1128.
std::vector<DirectoryWrite> PlanDirectory(std::span<const Track> tracks) {
  const int count = static_cast<int>(tracks.size());
  std::vector<DirectoryWrite> writes;
  writes.push_back({0, Bytes(MakeImageHeader(count))});
  std::int64_t start = DataStart(count);
  for (int number = 1; number <= count; ++number) {
    const Track& track = tracks[static_cast<std::size_t>(number - 1)];
    writes.push_back({std::int64_t{kEntrySize} * number, Bytes(MakeTrackEntry(number, start, track.size))});
    writes.push_back({std::int64_t{kEntrySize} * count + std::int64_t{kInfoRecordSize} * number,
                      Bytes(MakeInfoRecord(track.title))});
    start += track.size;
  }
  writes.push_back({std::int64_t{kEntrySize} * (count + 1), Bytes(MakeTrackInfoEntry(count))});
  return writes;
}

std::vector<std::uint8_t> BuildDirectory(std::span<const Track> tracks) {
  std::vector<std::uint8_t> directory(static_cast<std::size_t>(DataStart(static_cast<int>(tracks.size()))), 0);
  for (const DirectoryWrite& write : PlanDirectory(tracks)) {
    std::copy(write.bytes.begin(), write.bytes.end(), directory.begin() + write.offset);
  }
  return directory;
}

void WriteImageDirectory(Program& program) {
  Platform& io = program.io;
  io.OpenFile(kImageFileNumber, program.source_folder + kImageFileName, OpenMode::kReadWrite);
  io.WriteAt(kImageFileNumber, 1, program.zero_block);
  // A file longer than the REU is no image the player can load, so an older,
  // longer one is cut back. Only after a zero fill that went through: cutting
  // a shorter file would grow it with zeros that were never written.
  if (!io.LastStepFailed()) io.TruncateFile(kImageFileNumber, kImageSize);

  const auto tracks = std::span<const Track>(program.tracks).first(static_cast<std::size_t>(program.track_count));
  for (const DirectoryWrite& write : PlanDirectory(tracks)) {
    // Plan offsets are 0-based and platform positions are 1-based, hence the +1.
    io.WriteAt(kImageFileNumber, write.offset + 1, write.bytes);
  }
  // With two tracks DataStart is 128, so track 1's bytes go at position 129.
  program.write_position = DataStart(program.track_count) + 1;
}

}  // namespace tornavex
