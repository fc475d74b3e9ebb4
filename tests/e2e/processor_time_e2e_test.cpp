// How much of a core the real program takes while it waits for a key. It
// runs alone (RUN_ALONE in CMakeLists.txt): on a crowded machine every
// wake-up costs more, and the figure would measure the crowd.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/program_under_test.h"
#include "tests/support/expected.h"
#include "tests/support/wav_fixture.h"

namespace tornavex::e2e {
namespace {

using testing::Bytes;

// The processor time of the whole program, all its threads, in seconds.
double ProcessorSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::vector<std::string> values{std::istream_iterator<std::string>(fields), {}};
  // utime and stime, fields 14 and 15 of the line; the state is field 3.
  const long ticks = std::stol(values.at(11)) + std::stol(values.at(12));
  return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The share of one core the program uses over a few seconds while it waits.
double CoreShareWhileWaiting(ProgramUnderTest& program) {
  const auto begin = std::chrono::steady_clock::now();
  const double used_before = ProcessorSeconds(program.pid());
  std::this_thread::sleep_for(3s);
  const double used = ProcessorSeconds(program.pid()) - used_before;
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
  return used / elapsed.count();
}

TEST(ProcessorTimeE2e, QuestionsWaitForTheirKeysWithoutKeepingACoreBusy) {
  // Sanitizer builds run slower, but a wait that does nothing costs next to
  // nothing in any build.
  constexpr double kMostOfOneCore = 0.05;
  ProgramUnderTest program;
  const std::filesystem::path& folder = program.folder();
  testing::WriteWavFile(folder / "Ruhe.wav", 1, 15638, 8, 20'000);
  Bytes raw(20'000);
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  testing::WriteBytes(folder / "Ruhe.raw", raw);
  program.StartAndWaitForWindow({(folder / "Ruhe.wav").string()});

  // Banner, rule, one track with its rule and total, the ten instructions,
  // then the questions from row 16 on; the last line end scrolls by one.
  program.WaitForRow(19, testing::kQuestionLines[3]);
  const double at_sid_model = CoreShareWhileWaiting(program);
  program.PressKeys("2");
  program.WaitForRow(23, testing::kQuestionLines[8]);
  const double at_table = CoreShareWhileWaiting(program);
  program.PressKeys("3");
  std::printf("share of one core at the SID model question %.3f, at the table question %.3f\n",
              at_sid_model, at_table);
  EXPECT_LE(at_sid_model, kMostOfOneCore);
  EXPECT_LE(at_table, kMostOfOneCore);

  // The answers were still taken: the image is the one they ask for.
  program.WaitForRow(25, testing::kPrompt);
  EXPECT_EQ(testing::FirstDifference(
                testing::ReadFile(folder / "TORNAVEX.reu"),
                testing::ExpectedImage({{"Ruhe", 20'000, testing::Converted(raw, 20'000, testing::TableFor("2", "3"))}})),
            "");
  program.PressKeys(" ");
  program.ExpectExitCode(0);
}

}  // namespace
}  // namespace tornavex::e2e
