// The converter's peak resident memory over a whole run that fills the
// 16 MiB image. Its big buffers are the 16 MiB zero block and one track's
// text of up to 16 MiB; with everything else the run must stay within
// 48 MiB. On the in-memory platform the figure is the converter's and this
// test's own, with no window; the process's high-water mark (VmHWM) is
// reset before each run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "converter/main_procedure.h"
#include "converter/program.h"
#include "tests/support/in_memory.h"
#include "tests/support/sanitized.h"
#include "tests/support/wav_fixture.h"

namespace tornavex {
namespace {

using testing::CanonicalWavHeader;
using testing::InMemoryPlatform;
using testing::SizesThatFillTheImage;
using testing::TempFolder;
using testing::WritePatternFile;

constexpr std::int64_t kMiB = 1024 * 1024;
constexpr std::int64_t kPeakLimit = 48 * kMiB;

std::int64_t StatusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field + ":")) return std::stoll(line.substr(field.size() + 1));
  }
  return -1;
}

TEST(PeakMemoryTest, FullImageRunStaysWithinItsLimit) {
  for (int track_count : {kMaxTracks, 1}) {
    SCOPED_TRACE(std::to_string(track_count) + " track(s)");
    TempFolder folder;
    std::string command_line;
    const std::vector<std::uint32_t> sizes = SizesThatFillTheImage(track_count);
    for (int number = 1; number <= track_count; ++number) {
      const std::string base_name = "Part" + std::to_string(number);
      const std::uint32_t size = sizes[static_cast<std::size_t>(number - 1)];
      // 8-bit mono at the output rate: a track's size is its number of sample bytes.
      folder.Write(base_name + ".wav", CanonicalWavHeader(1, kOutputRate, 8, size));
      WritePatternFile(folder.path() / (base_name + ".raw"), size);
      command_line += (command_line.empty() ? "" : " ") + folder.ConverterFolder() + base_name + ".wav";
    }

    // Writing 5 to clear_refs resets the high-water mark to what is resident now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::int64_t before_kib = StatusKiB("VmRSS");
    // Reading the status file itself takes a few pages.
    ASSERT_LE(StatusKiB("VmHWM"), before_kib + 1024) << "the high-water mark could not be reset";

    InMemoryPlatform run(command_line);
    run.PressKeys("11");
    const auto result = run.Run([](TextScreenPlatform& io) {
      Program program(io);
      RunMainProcedure(program);
    });
    const std::int64_t peak_kib = StatusKiB("VmHWM");
    ASSERT_FALSE(result.timed_out);
    EXPECT_TRUE(result.prompt_shown);
    EXPECT_TRUE(run.host.dialogs().empty());
    EXPECT_EQ(run.TrimmedRow(23), "Die Datei TORNAVEX.reu kann nun mit TORNAVEX v02 abgespielt werden.");
    EXPECT_EQ(std::filesystem::file_size(folder.path() / "TORNAVEX.reu"),
              static_cast<std::uintmax_t>(kImageSize));

    std::printf("peak memory with %d track(s): VmHWM %lld KiB, %lld KiB resident before the run\n",
                track_count, static_cast<long long>(peak_kib), static_cast<long long>(before_kib));
    RecordProperty("peak_kib_" + std::to_string(track_count) + "_tracks", std::to_string(peak_kib));
#ifndef TORNAVEX_SANITIZED
    EXPECT_LE(peak_kib * 1024, kPeakLimit);
#endif
  }
}

}  // namespace
}  // namespace tornavex
