#include "converter/wav_header.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/numbers.h"

namespace tornavex {
namespace {

// The sample data are taken to start right after a canonical 44-byte header.
constexpr std::int32_t kCanonicalHeaderSize = 44;
constexpr std::uint8_t kFmtChunkSize = 16;
constexpr std::uint32_t kPcmFormat = 1;
constexpr std::uint32_t kMaxChannels = 2;

constexpr std::string_view kNotStandardLine = "Eingabedatei ist keine Standard-Wave-Datei !";
// Every refusal ends with this line, after the refusal's own.
constexpr std::string_view kWavErrorLine = "Es sind Fehler beim Lesen der Wave-Datei aufgetreten !";

class HeaderBytes {
 public:
  explicit HeaderBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint8_t At(std::size_t offset) const { return offset < bytes_.size() ? bytes_[offset] : 0; }

  std::uint32_t Read16(std::size_t offset) const {
    return static_cast<std::uint32_t>(At(offset)) | static_cast<std::uint32_t>(At(offset + 1)) << 8;
  }

  // Little-endian and wrapping: a top byte of 128 or more gives a negative value.
  std::int32_t Read32(std::size_t offset) const {
    return static_cast<std::int32_t>(Read16(offset) | Read16(offset + 2) << 16);
  }

  bool Holds(std::size_t offset, std::string_view tag) const {
    for (std::size_t i = 0; i < tag.size(); ++i) {
      if (At(offset + i) != static_cast<std::uint8_t>(tag[i])) return false;
    }
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

// 32-bit two's-complement arithmetic that wraps instead of overflowing.
std::int32_t WrappingAdd(std::int32_t a, std::int64_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The last two characters of a whole value's number text, worked out with
// fmod so that no value is too large for it.
std::string LastTwoCharacters(float whole_value) {
  const float magnitude = std::fabs(whole_value);
  const int last_two = static_cast<int>(std::fmod(magnitude, 100.0f));
  const char units = static_cast<char>('0' + last_two % 10);
  if (magnitude >= 10) return {static_cast<char>('0' + last_two / 10), units};
  return {whole_value < 0 ? '-' : ' ', units};
}

void PrintRefusal(Program& program, WavRefusal refusal) {
  Platform& io = program.io;
  switch (refusal) {
    case WavRefusal::kNone: return;
    case WavRefusal::kNotStandard: io.PrintLine(kNotStandardLine); break;
    case WavRefusal::kCompressed:
      io.PrintLine("Wavedatei ist komprimiert und kann von diesem Programm");
      io.PrintLine("nicht verarbeitet werden !");
      break;
    case WavRefusal::kTooManyChannels:
      io.PrintLine("Wavedatei hat mehr als 2 Kanaele und kann von diesem");
      io.PrintLine("Programm nicht verarbeitet werden !");
      break;
  }
  io.PrintLine(kWavErrorLine);
  io.EndProgram();
}

WavHeader Refused(WavRefusal refusal) {
  WavHeader header;
  header.refusal = refusal;
  return header;
}

}  // namespace

std::string DurationText(float whole_seconds) {
  if (!std::isfinite(whole_seconds)) return {};
  const float minutes = FloorValue(whole_seconds / 60.0f);
  const float sixty_minutes = 60.0f * minutes;
  const float seconds = whole_seconds - sixty_minutes;
  return LastTwoCharacters(minutes + 100.0f) + ":" + LastTwoCharacters(seconds + 100.0f);
}

WavHeader AnalyseWavHeader(std::span<const std::uint8_t> bytes) {
  const HeaderBytes header(bytes);
  if (!header.Holds(0, "RIFF")) return Refused(WavRefusal::kNotStandard);
  std::int32_t data_end = WrappingAdd(header.Read32(4), 8);
  if (header.Holds(36, "LIST")) data_end = WrappingAdd(data_end, -std::int64_t{header.Read16(40)} - 8);
  if (!header.Holds(8, "WAVEfmt ") || header.At(16) != kFmtChunkSize)
    return Refused(WavRefusal::kNotStandard);
  if (header.Read16(20) != kPcmFormat) return Refused(WavRefusal::kCompressed);
  const std::uint32_t channel_count = header.Read16(22);
  if (channel_count > kMaxChannels) return Refused(WavRefusal::kTooManyChannels);

  // Every stored value is rounded once to single precision. The data size
  // enters the division as the exact integer: rounding it to float first
  // would turn 16,777,217 frames into 16,777,218.
  const float channels = static_cast<float>(channel_count);
  const float sample_rate = static_cast<float>(header.Read32(24));
  const float bits_per_sample = static_cast<float>(header.Read16(34));
  const float bytes_per_sample = bits_per_sample / 8.0f;
  const float frame_size = channels * bytes_per_sample;
  const std::int32_t data_size = WrappingAdd(data_end, -kCanonicalHeaderSize);
  // A zero frame size or rate gives an infinity or NaN here, never a trap.
  const float frames = static_cast<float>(static_cast<double>(data_size) / static_cast<double>(frame_size));
  const float length_in_seconds = frames / sample_rate;
  const float whole_seconds = FloorValue(length_in_seconds);

  // A negative or undefined length would lower or spoil the total that the
  // capacity test checks, so such a header is refused here. A positive
  // infinity is left to the capacity test, which refuses it.
  if (std::isnan(whole_seconds) || whole_seconds < 0) return Refused(WavRefusal::kNotStandard);

  WavHeader result;
  result.sample_rate = sample_rate;
  result.sample_frames = frames;
  result.whole_seconds = whole_seconds;
  result.duration = DurationText(whole_seconds);
  return result;
}

void ReadWavHeaders(Program& program) {
  Platform& io = program.io;
  for (int number = 1; number <= program.track_count; ++number) {
    Track& track = program.track(number);
    const std::string path = program.source_folder + track.base_name + ".wav";
    // The read-only open reports a missing file before the read-write open
    // below would silently create it.
    io.OpenFile(kWavFileNumber, path, OpenMode::kRead);
    io.CloseFile(kWavFileNumber);

    // A failed read (answered Yes) reads nothing; without this the previous
    // track's header would be measured again.
    std::fill(program.read_buffer.begin(), program.read_buffer.end(), std::uint8_t{0});
    io.OpenFile(kWavFileNumber, path, OpenMode::kReadWrite);
    io.ReadAt(kWavFileNumber, 1, program.read_buffer);
    io.CloseFile(kWavFileNumber);

    const WavHeader header = AnalyseWavHeader(program.read_buffer);
    PrintRefusal(program, header.refusal);

    track.sample_rate = header.sample_rate;
    track.whole_seconds = header.whole_seconds;
    track.duration = header.duration;
    track.sample_frames = header.sample_frames;
  }
}

}  // namespace tornavex
