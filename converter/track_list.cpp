#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "converter/program.h"
#include "platform/numbers.h"

namespace tornavex {
namespace {

// The size rule rounds its quotient and product to a 64-bit significand; a
// long double of another width would round some sizes differently.
static_assert(std::numeric_limits<long double>::digits == 64,
              "track sizes need the 64-bit significand of x87 extended precision");

constexpr int kFirstListRow = 3;
constexpr int kSizeColumn = 61;
constexpr int kSizeFieldWidth = 9;
constexpr const char* kFormatText = "8 Bit, 15638 Hz";

// Right-aligned in nine columns; a longer number text keeps its last nine.
std::string SizeField(std::int32_t size) {
  const std::string text = std::string(kSizeFieldWidth, ' ') + NumberText(std::int64_t{size});
  return text.substr(text.size() - kSizeFieldWidth);
}

std::string TwoDigitNumber(int number) {
  const std::string text = NumberText(std::int64_t{number} + 100);
  return text.substr(text.size() - 2);
}

}  // namespace

std::int32_t TrackSize(float sample_frames, float sample_rate) {
  const long double product =
      static_cast<long double>(sample_frames) / static_cast<long double>(sample_rate) * kOutputRate;
  // Rounding to single precision first can make a size whole that was not
  // (24103 frames at 44100 Hz give 8547, not 8548).
  const float exact_size = ToSingle(product);
  if (!std::isfinite(exact_size)) return 0;
  const float whole = FloorValue(exact_size);
  const float size = whole == exact_size ? whole : whole + 1.0f;
  // Only a damaged header gets this far; keep such a size within 32 bits.
  if (size >= 2'147'483'648.0f) return std::numeric_limits<std::int32_t>::max();
  if (size < -2'147'483'648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(size);
}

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
  io.PrintItem(SizeField(static_cast<std::int32_t>(byte_total)));
  io.PrintLine(" Bytes");
}

}  // namespace tornavex
