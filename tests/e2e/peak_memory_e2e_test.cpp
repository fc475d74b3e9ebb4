// The real program's peak resident memory over a whole run that fills the
// 16 MiB image, read from /proc at its closing prompt. The figure includes
// the window: freeglut, Mesa's software renderer and the libraries they map.
// The window platform's stand-in, at its own closing prompt after one
// drawn screen, has all of that and no converter. The difference bounds the
// converter's share from above (the window itself grows by a few MiB while
// it redraws a changing screen), and must stay within 48 MiB: the zero
// block and a track's text of up to 16 MiB each, and the rest. The
// converter's exact figure comes from tests/unit/peak_memory_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/program_under_test.h"
#include "tests/support/expected.h"
#include "tests/support/sanitized.h"
#include "tests/support/wav_fixture.h"

namespace tornavex::e2e {
namespace {

using testing::kPrompt;

constexpr std::uint32_t kOutputRate = 15638;
constexpr std::uint32_t kImageBytes = 16'777'216;
constexpr std::int64_t kConverterLimitKiB = 48 * 1024;

struct Memory {
  std::int64_t peak_kib = -1;       // VmHWM
  std::int64_t anonymous_kib = -1;  // RssAnon now
  std::int64_t files_kib = -1;      // RssFile now: the mapped libraries
};

Memory MemoryOf(pid_t pid) {
  Memory memory;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    const auto value = [&](const char* field) { return std::stoll(line.substr(std::string(field).size())); };
    if (line.starts_with("VmHWM:")) memory.peak_kib = value("VmHWM:");
    if (line.starts_with("RssAnon:")) memory.anonymous_kib = value("RssAnon:");
    if (line.starts_with("RssFile:")) memory.files_kib = value("RssFile:");
  }
  return memory;
}

std::string Describe(const Memory& memory) {
  return "VmHWM " + std::to_string(memory.peak_kib) + " KiB (at the prompt RssAnon " +
         std::to_string(memory.anonymous_kib) + " KiB, RssFile " + std::to_string(memory.files_kib) + " KiB)";
}

TEST(PeakMemoryE2e, FullImageRunStaysWithinItsLimit) {
  Memory window_alone;
  {
    ProgramUnderTest stand_in(StandInProgram());
    stand_in.StartAndWaitForWindow();
    stand_in.WaitForRow(25, kPrompt);
    window_alone = MemoryOf(stand_in.pid());
    stand_in.PressKeys(" ");
    stand_in.ExpectExitCode(0);
  }
  ASSERT_GT(window_alone.peak_kib, 0);
  std::printf("window platform alone: %s\n", Describe(window_alone).c_str());

  for (std::uint32_t track_count : {14u, 1u}) {
    SCOPED_TRACE(std::to_string(track_count) + " track(s)");
    ProgramUnderTest program;
    std::vector<std::string> arguments;
    const std::vector<std::uint32_t> sizes = testing::SizesThatFillTheImage(static_cast<int>(track_count));
    for (std::uint32_t number = 1; number <= track_count; ++number) {
      const std::string base_name = "Part" + std::to_string(number);
      // 8-bit mono at the output rate: a track's size is its number of sample bytes.
      testing::WriteBytes(program.folder() / (base_name + ".wav"),
                          testing::CanonicalWavHeader(1, kOutputRate, 8, sizes[number - 1]));
      testing::WritePatternFile(program.folder() / (base_name + ".raw"), sizes[number - 1]);
      arguments.push_back((program.folder() / (base_name + ".wav")).string());
    }
    program.StartAndWaitForWindow(arguments);
    program.PressKeys("11");
    program.WaitForRow(25, kPrompt, 180s);
    const Memory run = MemoryOf(program.pid());
    EXPECT_EQ(program.Row(23), "Die Datei TORNAVEX.reu kann nun mit TORNAVEX v02 abgespielt werden.");
    program.PressKeys(" ");
    program.ExpectExitCode(0);
    EXPECT_EQ(std::filesystem::file_size(program.folder() / "TORNAVEX.reu"), kImageBytes);

    const std::int64_t converter_kib = run.peak_kib - window_alone.peak_kib;
    std::printf("whole run with %u track(s): %s; converter's share at most %lld KiB\n", track_count,
                Describe(run).c_str(), static_cast<long long>(converter_kib));
    RecordProperty("peak_kib_" + std::to_string(track_count) + "_tracks", std::to_string(run.peak_kib));
#ifndef TORNAVEX_SANITIZED
    EXPECT_LE(converter_kib, kConverterLimitKiB);
#endif
  }
}

}  // namespace
}  // namespace tornavex::e2e
