// The WAV header reader. The header tests are a pure function over bytes,
// so tests and the fuzz target need no platform or file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "converter/program.h"

namespace tornavex {

enum class WavRefusal {
  kNone,
  // Not RIFF/"WAVEfmt ", a fmt size other than 16, or a length in whole
  // seconds that is negative or undefined.
  kNotStandard,
  kCompressed,       // a format tag other than PCM
  kTooManyChannels,  // more than 2
};

struct WavHeader {
  WavRefusal refusal = WavRefusal::kNone;
  // Set only when refusal is kNone.
  float sample_rate = 0;
  float sample_frames = 0;
  float whole_seconds = 0;
  std::string duration;  // "mm:ss"; empty for an infinite length
};

// Tests and measures a header. Bytes past the end of the span count as zero,
// as they do past the end of a short file in the read buffer.
WavHeader AnalyseWavHeader(std::span<const std::uint8_t> bytes);

// Two digits of minutes, ":", two digits of seconds, for a whole number of
// seconds; from 100 minutes on, the minutes field wraps.
std::string DurationText(float whole_seconds);

// Reads and tests every track's WAV header and keeps its measures. Ends the
// run itself when a file is refused.
void ReadWavHeaders(Program& program);

}  // namespace tornavex
