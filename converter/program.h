// The converter's program-wide state and the constants every phase shares.
// One run is one pass from the dropped files to the finished image; every
// phase (declared in the header named after it) works on the state below
// and talks to the outside world only through the Platform.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tornavex {

// The player's REU holds 16 MiB, and every image offset is an REU address.
inline constexpr std::int32_t kImageSize = 16'777'216;
// Dropped files beyond this are ignored: the player's menu has 14 slots.
inline constexpr int kMaxTracks = 14;
// The player's fixed output rate, in Hz.
inline constexpr int kOutputRate = 15638;
// Titles are stored in 29 screen codes in the image's info records.
inline constexpr int kTitleLength = 29;
// Every read of a WAV header or a raw block fills this whole buffer.
inline constexpr int kReadBufferSize = 50'000;
// The conversion reads, maps and reports progress in blocks of this size.
inline constexpr int kBlockSize = 10'000;

// File numbers: WAV headers and then the image on 1, a raw file on 2.
inline constexpr int kImageFileNumber = 1;
inline constexpr int kWavFileNumber = 1;
inline constexpr int kResampledFileNumber = 2;

inline constexpr const char* kImageFileName = "TORNAVEX.reu";

struct Track {
  std::string base_name;
  std::string title;  // exactly kTitleLength bytes once set
  float sample_rate = 0;
  float sample_frames = 0;
  float whole_seconds = 0;
  std::string duration;  // "mm:ss"
  std::int32_t size = 0;  // bytes in the image
  std::string resampled_extension;  // ".aiff" or ".raw"
};

using MahoneyTable = std::array<std::uint8_t, 256>;

struct Program {
  explicit Program(Platform& platform);

  Platform& io;
  int track_count = 0;
  std::string source_folder;  // empty or ending with a backslash
  std::array<Track, kMaxTracks> tracks{};
  std::vector<std::uint8_t> read_buffer;  // kReadBufferSize bytes
  // kImageSize zero bytes, never changed, so one block serves every Program.
  const std::vector<std::uint8_t>& zero_block;
  std::string sid_model;      // "1" or "2", empty when not asked
  std::string table_variant;  // "1", "2" or "3", empty when not asked
  MahoneyTable working_table{};
  // 1-based position in the image where the next track's bytes go.
  std::int64_t write_position = 0;

  // Tracks are numbered 1 to 14.
  Track& track(int number) { return tracks.at(static_cast<std::size_t>(number - 1)); }
  const Track& track(int number) const { return tracks.at(static_cast<std::size_t>(number - 1)); }
};

// The end of the directory and the start of track 1's data.
inline constexpr std::int32_t DataStart(int track_count) { return (3 * track_count + 2) * 16; }

}  // namespace tornavex
