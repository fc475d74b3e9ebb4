/*
 * Lists every track on its own row from row 3: a two-digit number, the title, the duration, the
 * fixed format text and the size right-aligned in nine columns, then a dashed line and the total
 * under the size column. Each track's size is worked out by TrackSize and stored in the track
 * before it is printed and summed.
 */
#include "converter/track_list.h"

#include <cstdint>
#include <string>

#include "converter/capacity.h"
#include "platform/numbers.h"

namespace tornavex {
namespace {

constexpr int kFirstListRow = 3;
constexpr int kSizeColumn = 61;
constexpr int kSizeFieldWidth = 9;
constexpr const char* kFormatText = "8 Bit, 15638 Hz";

// Right-aligned in nine columns; a longer number text keeps its last nine.
std::string SizeField(std::int32_t size) {
  const std::string text = std::string(kSizeFieldWidth, ' ') + NumberText(std::int64_t{size});
  return text.substr(text.size() - kSizeFieldWidth);
}

// Adding 100 keeps a leading zero: 7 gives "107", whose last two are "07"; 100 gives "200", shown
// as "00".
std::string TwoDigitNumber(int number) {
  const std::string text = NumberText(std::int64_t{number} + 100);
  return text.substr(text.size() - 2);
}

}  // namespace

void ListTracks(Program& program) {
  Platform& io = program.io;
  io.LocateCursor(kFirstListRow, 1);
  std::uint32_t byte_total = 0;  // 32-bit, wrapping
  for (int number = 1; number <= program.track_count; ++number) {
    Track& track = program.track(number);
    track.size = TrackSize(track.sample_frames, track.sample_rate);
    io.PrintItem("  ");
    io.PrintItem(TwoDigitNumber(number));
    io.PrintItem(" ");
    io.PrintItem(track.title);
    io.PrintItem("  ");
    io.PrintItem(track.duration);
    io.PrintItem("   ");
    io.PrintItem(kFormatText);
    io.PrintItem(" ");
    io.PrintItem(SizeField(track.size));
    io.PrintLine(" Bytes");
    byte_total += static_cast<std::uint32_t>(track.size);
  }
  io.TabTo(kSizeColumn);
  io.PrintLine("---------");
  io.TabTo(kSizeColumn);
  // The wrapped sum is shown as signed, so a total of 2^31 bytes or more prints as a negative
  // number.
  io.PrintItem(SizeField(static_cast<std::int32_t>(byte_total)));
  io.PrintLine(" Bytes");
}

}  // namespace tornavex
