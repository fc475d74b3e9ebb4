/*
 * Builds the results the tests compare against: the 80-column screen text of track lists, progress
 * rows and prompt, and the bytes of a converted image with its directory. ScreenAfter reproduces
 * scrolling on 24 print rows plus a prompt row. ExpectedDirectory lays out a header entry, one
 * 16-byte entry per track, a TRACKINFOS entry, then one 32-byte info record per track;
 * ExpectedImage places the track bytes after that directory in an image of kImageSize bytes. The
 * remaining helpers read files, decode big- and little-endian fields and describe the first byte
 * where two buffers differ.
 */
#include "tests/support/expected.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "converter/mahoney_tables.h"

namespace tornavex::testing {
namespace {

constexpr std::size_t kEntryBytes = 16;
constexpr std::size_t kInfoRecordBytes = 32;

// Right-aligns a number in nine columns, so 1234 becomes five spaces and "1234"; a number longer
// than nine digits is kept whole.
std::string SizeField(std::int64_t size) {
  const std::string digits = std::to_string(size);
  return std::string(9 - std::min<std::size_t>(digits.size(), 9), ' ') + digits;
}

// The C64 screen codes of the characters the tests' titles use.
std::uint8_t ScreenCode(char c) {
  // Lowercase letters map to 1..26, so 'a' (0x61) becomes 1; uppercase letters, digits and space
  // keep their ASCII codes. Any other character throws.
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 0x60);
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') return static_cast<std::uint8_t>(c);
  throw std::logic_error(std::string("no screen code written down for ") + c);
}

// Writes the low 24 bits most significant byte first, so 0x012345 is stored as 01 23 45; higher
// bits are dropped.
void Put24(Bytes& bytes, std::size_t at, std::int64_t value) {
  bytes[at] = static_cast<std::uint8_t>(value >> 16);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
  bytes[at + 2] = static_cast<std::uint8_t>(value);
}

// Does not grow the buffer, so the caller must leave room for the whole text.
void PutText(Bytes& bytes, std::size_t at, const std::string& text) {
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// Pads below ten only, so 7 gives "07" and 123 gives "123".
std::string TwoDigits(std::size_t number) { return (number < 10 ? "0" : "") + std::to_string(number); }

}  // namespace

std::string Padded(const std::string& text) { return text + std::string(80 - std::min<std::size_t>(text.size(), 80), ' '); }

// Titles are padded or cut to 29 columns; the rule and the total sit under the size column, which
// starts at column 60.
std::vector<std::string> TrackListLines(const std::vector<ListedTrack>& tracks) {
  std::vector<std::string> lines;
  std::int64_t total = 0;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    std::string title = tracks[i].title;
    title.resize(29, ' ');
    lines.push_back("  " + TwoDigits(i + 1) + " " + title + "  " + tracks[i].duration + "   8 Bit, 15638 Hz " +
                    SizeField(tracks[i].size) + " Bytes");
    total += tracks[i].size;
  }
  lines.push_back(std::string(60, ' ') + "---------");
  lines.push_back(std::string(60, ' ') + SizeField(total) + " Bytes");
  return lines;
}

std::string ProgressRow(int number, std::int64_t count) {
  std::string row = "konvertiere Track " + std::to_string(number) + " ...";
  // "konvertiere Track 1 ..." is 23 characters and gets one space of padding; from track 10 the
  // text fills all 24, and three-digit numbers would be cut.
  row.resize(24, ' ');
  return row + " " + std::to_string(count) + " Bytes konvertiert";
}

// Writing the 24th row scrolls the block up by one while the cursor stays on the last row, so
// after exactly 24 lines the first has scrolled off and the last print row is blank.
std::vector<std::string> ScreenAfter(const std::vector<std::string>& lines, bool prompt) {
  constexpr std::size_t kPrintRows = 24;
  std::vector<std::string> rows(kPrintRows, Padded(""));
  std::size_t row = 0;
  for (const std::string& line : lines) {
    rows[row] = Padded(line);
    if (row + 1 == kPrintRows) {
      rows.erase(rows.begin());
      rows.push_back(Padded(""));
    } else {
      ++row;
    }
  }
  rows.push_back(Padded(prompt ? kPrompt : ""));
  return rows;
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> lines;
  for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
  return lines;
}

Bytes ExpectedDirectory(const std::vector<ImageTrack>& tracks) {
  const std::size_t n = tracks.size();
  // The header, the n track entries and the TRACKINFOS entry take n + 2 entries of 16 bytes, and
  // the n info records of 32 bytes add 2n more entries' worth. For two tracks that is 128 bytes,
  // the info records start at 64 and 96, and the first track's data starts at 128.
  Bytes directory((3 * n + 2) * kEntryBytes, 0);
  PutText(directory, 0, "TORNAVEX02REUFS");
  // Counts every entry after the header, the TRACKINFOS one included.
  directory[15] = static_cast<std::uint8_t>(n + 1);
  std::int64_t start = static_cast<std::int64_t>(directory.size());
  for (std::size_t i = 1; i <= n; ++i) {
    const ImageTrack& track = tracks[i - 1];
    PutText(directory, kEntryBytes * i, "TRACK " + TwoDigits(i) + "  ");
    Put24(directory, kEntryBytes * i + 10, start);
    Put24(directory, kEntryBytes * i + 13, track.size);
    start += track.size;
    const std::size_t record = kEntryBytes * (n + 2) + kInfoRecordBytes * (i - 1);
    std::string title = track.title;
    title.resize(29, ' ');
    for (std::size_t c = 0; c < title.size(); ++c) directory[record + c] = ScreenCode(title[c]);
    directory[record + 29] = 1;
    directory[record + 30] = 8;
    directory[record + 31] = 246;
  }
  PutText(directory, kEntryBytes * (n + 1), "TRACKINFOS");
  Put24(directory, kEntryBytes * (n + 1) + 10, static_cast<std::int64_t>(kEntryBytes * (n + 2)));
  Put24(directory, kEntryBytes * (n + 1) + 13, static_cast<std::int64_t>(kInfoRecordBytes * n));
  return directory;
}

Bytes ExpectedImage(const std::vector<ImageTrack>& tracks) {
  Bytes image = ExpectedDirectory(tracks);
  std::int64_t start = static_cast<std::int64_t>(image.size());
  // The image always has kImageSize bytes; a track given without bytes still moves the next
  // track's start by its size and leaves zeros.
  image.resize(static_cast<std::size_t>(kImageSize), 0);
  for (const ImageTrack& track : tracks) {
    if (!track.bytes.empty()) {
      if (static_cast<std::int64_t>(track.bytes.size()) != track.size) {
        throw std::logic_error("the converted bytes of \"" + track.title + "\" are not its size");
      }
      std::copy(track.bytes.begin(), track.bytes.end(), image.begin() + start);
    }
    start += track.size;
  }
  return image;
}

Bytes Converted(const Bytes& raw, std::int64_t size, const MahoneyTable& table) {
  Bytes out(static_cast<std::size_t>(size), 0);
  // Raw samples beyond the end of raw are taken as 128 before going through the table, so the
  // output always has exactly size bytes.
  for (std::size_t n = 0; n < out.size(); ++n) out[n] = table[n < raw.size() ? raw[n] : 128];
  return out;
}

const MahoneyTable& TableFor(const char* sid_model, const char* variant) {
  const MahoneyTable* table = MahoneyTableFor(sid_model, variant);
  if (table == nullptr) throw std::logic_error("no such table");
  return *table;
}

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The reverse of Put24; at() throws when the field runs past the end.
std::int64_t BigEndian24(const Bytes& bytes, std::size_t at) {
  return std::int64_t{bytes.at(at)} << 16 | std::int64_t{bytes.at(at + 1)} << 8 | bytes.at(at + 2);
}

std::uint32_t LittleEndian(const Bytes& bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  // The byte at the highest offset is shifted in first, so the bytes 34 12 with width 2 give
  // 0x1234.
  for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes.at(at + static_cast<std::size_t>(i));
  return value;
}

// Returns an empty string for equal buffers. When one buffer is a prefix of the other, the offset
// is the shorter length and no byte values are given.
std::string FirstDifference(const Bytes& actual, const Bytes& expected) {
  const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  if (a == actual.end() && e == expected.end()) return "";
  std::string text = "length " + std::to_string(actual.size()) + ", expected " + std::to_string(expected.size()) +
                     "; first difference at offset " + std::to_string(a - actual.begin());
  if (a != actual.end() && e != expected.end()) {
    text += ": " + std::to_string(*a) + " instead of " + std::to_string(*e);
  }
  return text;
}

}  // namespace tornavex::testing
