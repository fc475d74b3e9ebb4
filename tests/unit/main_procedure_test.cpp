/*
 * Runs the whole main procedure with an empty command line, with the current directory set to a
 * temp folder. It expects the banner, a rule row, two usage lines, blank rows 5 to 24 and the
 * prompt on row 25. It also checks that the run leaves no file in that folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "converter/program.h"
#include "tests/support/in_memory.h"

namespace tornavex {
namespace {

using testing::InMemoryPlatform;
using testing::TempFolder;

// The leading spaces are part of the expected row, so `TrimmedRow` keeps them.
const std::string kBannerRow = "             TORNAVEX v02 Kestrune - (c) 2026 Kestrune-Crew";
// 78 characters: "-+", 74 dashes, "+-".
const std::string kRuleRow = "-+" + std::string(74, '-') + "+-";

testing::RunResult RunConverter(InMemoryPlatform& run) {
  return run.Run([](Platform& io) {
    Program program(io);
    RunMainProcedure(program);
  });
}

TEST(MainProcedureTest, NoArgumentsShowsUsageAndEndsThroughPrompt) {
  TempFolder folder;
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  InMemoryPlatform run("");
  const auto result = RunConverter(run);
  // Restored before the checks, so a failed check cannot leave later tests in the temp folder.
  std::filesystem::current_path(before);

  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(result.prompt_shown);
  EXPECT_EQ(run.TrimmedRow(1), kBannerRow);
  EXPECT_EQ(kBannerRow.size(), 59u);
  EXPECT_EQ(run.TrimmedRow(2), kRuleRow);
  EXPECT_EQ(run.TrimmedRow(3), "Bitte die zu konvertierende(n) wav-Datei(en)");
  EXPECT_EQ(run.TrimmedRow(4), "auf die TORNAVEX_v02_Kestrune.exe per Drag & Drop ziehen !");
  for (int row = 5; row <= 24; ++row) EXPECT_EQ(run.TrimmedRow(row), "") << row;
  EXPECT_EQ(run.TrimmedRow(25), "Press any key to continue");
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
}  // namespace tornavex
