#include "converter/conversion.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "converter/mahoney_tables.h"

namespace tornavex {
namespace {

// The progress count of a track stands from this column on its row.
constexpr int kProgressColumn = 25;
// Unsigned 8-bit silence: the sample for every byte past a file's end.
constexpr std::uint8_t kSilence = 128;

void ShowProgress(Platform& io, int row, std::int64_t count) {
  io.LocateCursor(row, kProgressColumn);
  io.PrintNumber(count);
  io.PrintLine("Bytes konvertiert");
}

// Maps the block that starts at byte p of the open resampled file into
// `block`. Returns false when the read failed, so the caller fills silence.
bool ReadAndMapBlock(Program& program, std::int64_t p, std::uint8_t* block) {
  Platform& io = program.io;
  const MahoneyTable& table = program.working_table;
  // The read fills the whole buffer, as every read does; only its first
  // block is used.
  io.ReadAt(kResampledFileNumber, p + 1, program.read_buffer);
  if (io.LastStepFailed()) return false;
  const std::uint8_t* samples = program.read_buffer.data();

  // A test whose own evaluation failed counts as met.
  const bool whole_block =
      io.FileLength(kResampledFileNumber) >= p + kBlockSize || io.LastStepFailed();
  if (whole_block) {
    for (int i = 0; i < kBlockSize; ++i) block[i] = table[samples[i]];
    return true;
  }
  // The block reaches past the end, which is looked up again for every byte.
  for (int i = 0; i < kBlockSize; ++i) {
    const bool in_file = io.FileLength(kResampledFileNumber) >= p + i + 1 || io.LastStepFailed();
    block[i] = table[in_file ? samples[i] : kSilence];
  }
  return true;
}

void ConvertTrack(Program& program, int number) {
  Platform& io = program.io;
  const Track& track = program.track(number);

  LoadMahoneyTable(program);
  io.PrintItem("konvertiere Track");
  io.PrintNumber(number);
  io.PrintLine("...");
  // The line end on row 24 scrolls, so the line then stands on row 23.
  const int row = io.CursorRow() - 1;

  // The file is only read; opening it for writing too creates a missing one
  // empty, which then gives a track of silence.
  io.OpenFile(kResampledFileNumber,
              program.source_folder + track.base_name + track.resampled_extension,
              OpenMode::kReadWrite);
  // After Yes to a failed open there is nothing to read: the track becomes
  // silence, as for an empty file, rather than whatever the buffer last held.
  const bool file_open = !io.LastStepFailed();

  // A negative size makes no block.
  const std::int64_t blocks = track.size < 0 ? 0 : track.size / kBlockSize + 1;
  std::vector<std::uint8_t> track_text;
  track_text.reserve(static_cast<std::size_t>(blocks * kBlockSize));
  for (std::int64_t k = 0; k < blocks; ++k) {
    const std::int64_t p = k * kBlockSize;
    ShowProgress(io, row, p);
    track_text.resize(track_text.size() + kBlockSize);
    std::uint8_t* block = track_text.data() + p;
    if (!file_open || !ReadAndMapBlock(program, p, block)) {
      std::fill(block, block + kBlockSize, program.working_table[kSilence]);
    }
    io.CheckPoint();
  }
  ShowProgress(io, row, track.size);

  // Bytes past the size are never used. A negative size writes nothing and
  // leaves the write position where it was: moving it back would put the
  // next track over bytes already written, or over the directory.
  const std::size_t size = track.size < 0 ? 0 : static_cast<std::size_t>(track.size);
  track_text.resize(std::min(track_text.size(), size));
  if (!track_text.empty()) io.WriteAt(kImageFileNumber, program.write_position, track_text);
  io.CloseFile(kResampledFileNumber);
  program.write_position += static_cast<std::int64_t>(size);
}

}  // namespace

void ConvertTracks(Program& program) {
  program.io.PrintLine("");
  for (int number = 1; number <= program.track_count; ++number) ConvertTrack(program, number);
}

}  // namespace tornavex
