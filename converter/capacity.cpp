#include "converter/capacity.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "platform/numbers.h"

namespace tornavex {
namespace {

// The size rule rounds its quotient and product to a 64-bit significand; a
// long double of another width would round some sizes differently.
static_assert(std::numeric_limits<long double>::digits == 64,
              "track sizes need the 64-bit significand of x87 extended precision");

constexpr std::string_view kTooLongLines[] = {
    "Gewaehlte wav-Datei(en) sind zu lang, Konvertierung nicht moeglich.",
    "Bitte weniger bzw. kuerzere wav-Datei(en) waehlen.",
};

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

float TrackDataRoom(int track_count) {
  return static_cast<float>(kImageSize) - static_cast<float>(DataStart(track_count));
}

bool SelectionFits(float total_seconds, std::span<const Track> tracks) {
  const float room = TrackDataRoom(static_cast<int>(tracks.size()));
  // float x 15638 needs at most 38 bits, so the double product is exact.
  const double product = static_cast<double>(total_seconds) * kOutputRate;
  if (!(product <= room)) return false;

  // Whole seconds understate a track by up to 15638 bytes each; the sizes
  // must fit too, or the image directory would hold starts and lengths past
  // the image's end.
  std::int64_t sizes = 0;
  for (const Track& track : tracks) {
    const std::int32_t size = TrackSize(track.sample_frames, track.sample_rate);
    if (size < 0) return false;  // it would move the later tracks' starts back
    // Even an empty track needs a start that is an address inside the image.
    if (sizes >= static_cast<std::int64_t>(room)) return false;
    sizes += size;
  }
  return sizes <= static_cast<std::int64_t>(room);
}

void CheckCapacity(Program& program) {
  const std::span<const Track> selection(program.tracks.data(),
                                         static_cast<std::size_t>(program.track_count));
  // Summed in single precision, track by track: the total's rounding is
  // part of the test.
  float total_seconds = 0;
  for (const Track& track : selection) total_seconds = total_seconds + track.whole_seconds;
  if (!SelectionFits(total_seconds, selection)) {
    for (std::string_view line : kTooLongLines) program.io.PrintLine(line);
    program.io.EndProgram();
  }
}

}  // namespace tornavex
