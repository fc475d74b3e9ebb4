// The WAV header reader, the size rule, the capacity test and the directory
// together: for any selection of headers that passes, every track's size
// fits the image and every start and length in the directory is a valid
// 24-bit REU address.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "converter/capacity.h"
#include "converter/image_file.h"
#include "converter/wav_header.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr std::size_t kHeaderChunk = 44;

std::int64_t Read24(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return (std::int64_t{bytes[offset]} << 16) | (std::int64_t{bytes[offset + 1]} << 8) |
         bytes[offset + 2];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tornavex;
  if (size == 0) return 0;
  // The first byte picks how many tracks; each takes the next 44 bytes.
  const int track_count = 1 + data[0] % kMaxTracks;
  std::vector<Track> tracks(static_cast<std::size_t>(track_count));
  float total_seconds = 0;
  for (int i = 0; i < track_count; ++i) {
    const std::size_t begin = 1 + static_cast<std::size_t>(i) * kHeaderChunk;
    const std::size_t end = std::min(size, begin + kHeaderChunk);
    const std::span<const std::uint8_t> bytes(data + std::min(begin, size), end > begin ? end - begin : 0);
    const WavHeader header = AnalyseWavHeader(bytes);
    if (header.refusal != WavRefusal::kNone) return 0;
    TORNAVEX_FUZZ_CHECK(!std::isnan(header.whole_seconds));
    TORNAVEX_FUZZ_CHECK(header.whole_seconds >= 0);
    tracks[static_cast<std::size_t>(i)].sample_rate = header.sample_rate;
    tracks[static_cast<std::size_t>(i)].sample_frames = header.sample_frames;
    tracks[static_cast<std::size_t>(i)].whole_seconds = header.whole_seconds;
    tracks[static_cast<std::size_t>(i)].title = std::string(kTitleLength, ' ');
    total_seconds += header.whole_seconds;
  }
  if (!SelectionFits(total_seconds, tracks)) return 0;

  std::int64_t data_end = DataStart(track_count);
  for (Track& track : tracks) {
    track.size = TrackSize(track.sample_frames, track.sample_rate);
    TORNAVEX_FUZZ_CHECK(track.size >= 0);
    data_end += track.size;
  }
  TORNAVEX_FUZZ_CHECK(data_end <= kImageSize);

  const std::vector<std::uint8_t> directory = BuildDirectory(tracks);
  TORNAVEX_FUZZ_CHECK(directory.size() == static_cast<std::size_t>(DataStart(track_count)));
  std::int64_t expected_start = DataStart(track_count);
  for (int i = 1; i <= track_count; ++i) {
    const std::size_t entry = 16 * static_cast<std::size_t>(i);
    const std::int64_t start = Read24(directory, entry + 10);
    const std::int64_t length = Read24(directory, entry + 13);
    TORNAVEX_FUZZ_CHECK(start == expected_start);
    TORNAVEX_FUZZ_CHECK(length == tracks[static_cast<std::size_t>(i - 1)].size);
    expected_start += length;
  }
  TORNAVEX_FUZZ_CHECK(expected_start <= kImageSize);
  return 0;
}
