// The converter's program end to end: its screen, its ends and its error
// dialog, read back from its window.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/program_under_test.h"
#include "tests/support/expected.h"

namespace tornavex::e2e {
namespace {

using testing::kBanner;
using testing::kPrompt;
using testing::kRule;
using testing::kUsageLines;
using testing::Padded;

// Starts without arguments and waits for the usage message's prompt.
void StartAtUsagePrompt(ProgramUnderTest& program) {
  // Row 25 is the last screen row; once the prompt stands there, the usage page above it is what
  // later reads of the screen see.
  program.StartAndWaitForWindow();
  program.WaitForRow(25, kPrompt);
}

TEST(ProgramE2e, WithoutArgumentsShowsTheUsageAndEndsAfterAKey) {
  ProgramUnderTest program;
  StartAtUsagePrompt(program);
  const std::vector<std::string> rows = program.ScreenRows();
  EXPECT_EQ(rows[0], Padded(kBanner));
  EXPECT_EQ(rows[1], Padded(kRule));
  EXPECT_EQ(rows[2], Padded(kUsageLines[0]));
  EXPECT_EQ(rows[3], Padded(kUsageLines[1]));
  // Screen rows count from 1 and the vector from 0, so rows 5 to 24 are indices 4 to 23; streaming
  // the row number names the row that differs.
  for (int row = 5; row <= 24; ++row) EXPECT_EQ(rows[static_cast<std::size_t>(row - 1)], Padded("")) << row;
  EXPECT_EQ(rows[24], Padded(kPrompt));

  // FilesMade leaves out the program's own copy, so an empty list means the run wrote nothing into
  // its folder.
  program.PressKeys("x");
  program.ExpectExitCode(0);
  EXPECT_TRUE(program.FilesMade().empty());
}

TEST(ProgramE2e, ClosingTheWindowAtThePromptEndsWithZero) {
  ProgramUnderTest program;
  StartAtUsagePrompt(program);
  program.CloseWindow();
  program.ExpectExitCode(0);
}

TEST(ProgramE2e, StopKeysAtThePromptEndWithZero) {
  // Each stop chord gets a fresh program, and SCOPED_TRACE names the chord whose run failed.
  for (bool scroll_lock : {false, true}) {
    SCOPED_TRACE(scroll_lock ? "Ctrl+Scroll Lock" : "Ctrl+Break");
    ProgramUnderTest program;
    StartAtUsagePrompt(program);
    if (scroll_lock) {
      program.PressCtrlScrollLock();
    } else {
      program.PressCtrlBreak();
    }
    program.ExpectExitCode(0);
  }
}

TEST(ProgramE2e, KeyAfterPauseIsSwallowedAndTheNextOneEnds) {
  ProgramUnderTest program;
  StartAtUsagePrompt(program);
  program.PressPause();
  program.PressKeys("1");
  // This returns only after the window's event loop has gone back to sleep past both keys, so
  // Pause and "1" have both reached the program.
  program.WaitUntilInputHandled();
  // Once the prompt has looked at the keys again, a queued "1" would have
  // ended the program.
  const std::uint64_t sleeps = program.Converter().sleeps;
  program.WaitForConverter(
      [&](const testing::ThreadState& state) { return state.InTimedSleep() && state.sleeps > sleeps; },
      "sleep at the prompt after the key");
  // Still running with the prompt on row 25 means the "1" was swallowed; the next key, "2", is the
  // one that ends it.
  EXPECT_TRUE(program.Running());
  EXPECT_EQ(program.Row(25), kPrompt);
  program.PressKeys("2");
  program.ExpectExitCode(0);
}

TEST(ProgramE2e, MissingWavFileShowsErrorDialog) {
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    ProgramUnderTest program;
    program.StartAndWaitForWindow({(program.folder() / "missing.wav").string()});
    // WaitForDialog reads the box's text lines and button labels from its pixels.
    const DialogView box = program.WaitForDialog("Unhandled Error #53");
    EXPECT_EQ(box.lines, (std::vector<std::string>{"File not found", "Continue?"}));
    EXPECT_EQ(box.buttons, (std::vector<std::string>{"Yes", "No"}));
    program.AnswerDialog(yes);
    if (!yes) {
      // No ends at once, without the prompt.
      program.ExpectExitCode(0);
      EXPECT_TRUE(program.FilesMade().empty());
      continue;
    }
    // Yes goes on: the read-write open makes an empty file, whose header
    // is then refused.
    program.WaitForRow(25, kPrompt);
    // The error line has no fixed row, so every row is searched for its start.
    const std::vector<std::string> rows = program.ScreenRows();
    bool wav_error_exit = false;
    for (const std::string& row : rows) {
      wav_error_exit |= row.starts_with("Es sind Fehler beim Lesen der Wave-Datei aufgetreten !");
    }
    EXPECT_TRUE(wav_error_exit);
    program.PressKeys(" ");
    program.ExpectExitCode(0);
  }
}

TEST(ProgramE2e, WithoutADisplayOrOpenGlItSaysSoAndEndsWithAnError) {
  const struct {
    DisplayChoice display;
    const char* says;
    int exit_code;
  } cases[] = {
      {DisplayChoice::kNone, "cannot open the X display", 1},
      {DisplayChoice::kWithoutOpenGl, "GLX extension not supported", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    ProgramUnderTest program;
    // Start is used, not StartAndWaitForWindow, because no window can open here; WaitForExit hands
    // back the exit code.
    program.Start({}, {}, c.display);
    EXPECT_EQ(program.WaitForExit(), c.exit_code);
    EXPECT_NE(program.StandardError().find(c.says), std::string::npos) << program.StandardError();
  }
}

}  // namespace
}  // namespace tornavex::e2e
