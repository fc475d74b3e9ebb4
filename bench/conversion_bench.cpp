// What the table mapping and the progress output add to the file work the
// conversion cannot avoid: for 14 tracks that fill the image, the real
// directory writer and conversion stage against the same file operations
// without mapping and screen (one 16 MiB zero fill, a 50,000-byte read and a
// length ask per 10,000-byte block, the length asked per byte where a block
// reaches past a file's end, one write per track), and against the reads and
// writes alone. The run ends with both ratios and fails when the first one
// reaches kLimit.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "converter/conversion.h"
#include "converter/image_file.h"
#include "converter/program.h"
#include "platform/run_time_errors.h"
#include "platform/text_screen_platform.h"

namespace tornavex {
namespace {

// The mapping and the screen may cost at most this much next to the I/O.
constexpr double kLimit = 1.3;

class BenchHost : public Host {
 public:
  bool AskContinue(int error_number, std::string_view) override {
    error = error_number;
    return false;
  }
  void ShowOutOfMemory() override { error = -1; }
  int error = kNoError;
};

// Fourteen tracks that fill the room after the directory to the last byte,
// with raw files of exactly their sizes (as an editor writes them) in a
// fresh temp folder.
class Selection {
 public:
  Selection() : platform(host, ""), program(platform) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tornavex-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder = pattern;
    std::string converter_folder = folder.string() + "/";
    std::replace(converter_folder.begin(), converter_folder.end(), '/', '\\');
    program.source_folder = converter_folder;
    program.sid_model = "1";
    program.table_variant = "1";
    program.track_count = kMaxTracks;

    const std::int32_t room = kImageSize - DataStart(kMaxTracks);
    std::mt19937 random(2026);
    for (int number = 1; number <= kMaxTracks; ++number) {
      Track& track = program.track(number);
      track.base_name = "Track " + std::to_string(number);
      track.title = track.base_name;
      track.title.resize(kTitleLength, ' ');
      track.size =
          number < kMaxTracks ? room / kMaxTracks : room - (kMaxTracks - 1) * (room / kMaxTracks);
      track.resampled_extension = ".raw";
      std::vector<char> raw(static_cast<std::size_t>(track.size));
      for (char& byte : raw) byte = static_cast<char>(random());
      std::ofstream(folder / (track.base_name + ".raw"), std::ios::binary)
          .write(raw.data(), static_cast<std::streamsize>(raw.size()));
    }
  }
  ~Selection() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::string PathOf(const std::string& name) const { return program.source_folder + name; }

  BenchHost host;
  TextScreenPlatform platform;
  Program program;
  std::filesystem::path folder;
};

Selection& TheSelection() {
  static Selection selection;
  return selection;
}

template <typename Body>
void RunEachIteration(benchmark::State& state, Body body) {
  Selection& selection = TheSelection();
  for (auto _ : state) {
    selection.platform.Run([&](TextScreenPlatform& io) { body(selection, io); });
    if (selection.host.error != kNoError) {
      state.SkipWithError(("run-time error " + std::to_string(selection.host.error)).c_str());
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t{kImageSize});
}

void ConvertSelection(benchmark::State& state) {
  RunEachIteration(state, [](Selection& selection, TextScreenPlatform& io) {
    io.ClearScreen();
    WriteImageDirectory(selection.program);
    ConvertTracks(selection.program);
    io.CloseFile(kImageFileNumber);
  });
}

// The file operations the stage has to make, without mapping and screen:
// per block the 50,000-byte read and the length ask, and where a block
// reaches past the file's end the length asked once per byte. With
// `lengths` false only the reads and writes remain.
void FileOperations(Selection& selection, TextScreenPlatform& io, bool lengths) {
  Program& program = selection.program;
  io.OpenFile(kImageFileNumber, selection.PathOf(kImageFileName), OpenMode::kReadWrite);
  io.WriteAt(kImageFileNumber, 1, program.zero_block);
  std::int64_t position = DataStart(program.track_count) + 1;
  for (int number = 1; number <= program.track_count; ++number) {
    const Track& track = program.track(number);
    io.OpenFile(kResampledFileNumber, selection.PathOf(track.base_name + track.resampled_extension),
                OpenMode::kReadWrite);
    std::vector<std::uint8_t> track_text;
    track_text.reserve(static_cast<std::size_t>(track.size + kBlockSize));
    for (std::int64_t p = 0; p <= track.size; p += kBlockSize) {
      io.ReadAt(kResampledFileNumber, p + 1, program.read_buffer);
      if (lengths && io.FileLength(kResampledFileNumber) < p + kBlockSize) {
        for (int i = 0; i < kBlockSize; ++i)
          benchmark::DoNotOptimize(io.FileLength(kResampledFileNumber));
      }
      track_text.insert(track_text.end(), program.read_buffer.begin(),
                        program.read_buffer.begin() + kBlockSize);
    }
    track_text.resize(static_cast<std::size_t>(track.size));
    io.WriteAt(kImageFileNumber, position, track_text);
    io.CloseFile(kResampledFileNumber);
    position += track.size;
  }
  io.CloseFile(kImageFileNumber);
}

void PrescribedFileOperations(benchmark::State& state) {
  RunEachIteration(state,
                   [](Selection& selection, TextScreenPlatform& io) { FileOperations(selection, io, true); });
}

void ReadsAndWritesOnly(benchmark::State& state) {
  RunEachIteration(
      state, [](Selection& selection, TextScreenPlatform& io) { FileOperations(selection, io, false); });
}

// Keeps the median real time of each benchmark for the closing ratio.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  MedianReporter() : ConsoleReporter(::isatty(1) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (!run.error_occurred && run.run_type == Run::RT_Aggregate &&
          run.aggregate_name == "median") {
        medians[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
  }
  std::map<std::string, double> medians;
};

}  // namespace
}  // namespace tornavex

int main(int argc, char** argv) {
  using namespace tornavex;
  for (auto [name, function] : {std::pair{"ConvertTracks", &ConvertSelection},
                                std::pair{"PrescribedFileOperations", &PrescribedFileOperations},
                                std::pair{"ReadsAndWritesOnly", &ReadsAndWritesOnly}}) {
    benchmark::RegisterBenchmark(name, function)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto& medians = reporter.medians;
  if (!medians.contains("ConvertTracks")) return 0;
  const double conversion = medians.at("ConvertTracks");
  bool within_limit = true;
  for (const char* baseline : {"PrescribedFileOperations", "ReadsAndWritesOnly"}) {
    if (!medians.contains(baseline)) continue;
    const double ratio = conversion / medians.at(baseline);
    std::printf("ConvertTracks %.2f ms / %s %.2f ms = %.3f\n", conversion, baseline,
                medians.at(baseline), ratio);
    // The limit holds against everything the stage must do with its files.
    if (std::string_view(baseline) == "PrescribedFileOperations") within_limit = ratio < kLimit;
  }
  std::printf("limit %.2f against PrescribedFileOperations: %s\n", kLimit,
              within_limit ? "met" : "exceeded");
  return within_limit ? 0 : 1;
}
