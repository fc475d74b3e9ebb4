// The window platform end to end, on the stand-in program whose scripted
// converters force errors and echo keys (see stand_in_program.cpp).
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/program_under_test.h"

namespace tornavex::e2e {
namespace {

constexpr const char* kPrompt = "Press any key to continue";

TEST(WindowE2e, KeysReachTheConverterAsCharactersOrScanCodes) {
  ProgramUnderTest program(StandInProgram());
  program.StartAndWaitForWindow({"keys"});
  program.WaitForRow(2, "Keys read 0");
  const struct {
    unsigned long keysym;
    const char* read_as;
  } cases[] = {
      {XK_a, "61"},          {XK_A, "41"},           {XK_Return, "0D"},      {XK_Escape, "1B"},
      {XK_F1, "00-3B"},      {XK_F10, "00-44"},      {XK_F11, "00-85"},      {XK_F12, "00-86"},
      {XK_Home, "00-47"},    {XK_Up, "00-48"},       {XK_Prior, "00-49"},    {XK_Left, "00-4B"},
      {XK_Right, "00-4D"},   {XK_End, "00-4F"},      {XK_Down, "00-50"},     {XK_Next, "00-51"},
      {XK_Insert, "00-52"},  {XK_Delete, "00-53"},
  };
  int row = 4;
  for (const auto& c : cases) {
    // A modifier alone queues nothing, so each key's line follows the last.
    program.PressKeySym(XK_Shift_L);
    program.PressKeySym(XK_Control_L);
    program.PressKeySym(c.keysym);
    program.WaitForRow(row++, c.read_as);
  }
  program.WaitForRow(2, "Keys read " + std::to_string(row - 4));
  program.PressKeys("q");
  program.WaitForRow(25, kPrompt);
  program.PressKeys(" ");
  program.ExpectExitCode(0);
}

TEST(WindowE2e, PauseHoldsTheConverterUntilAKeyThatIsSwallowed) {
  ProgramUnderTest program(StandInProgram());
  program.StartAndWaitForWindow({"keys"});
  program.WaitForRow(2, "Keys read 0");
  program.PressPause();
  // Held once the ticks stand still; they stop at the converter's next
  // check point.
  std::string held = program.Row(1);
  const auto hold_deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < hold_deadline) {
    std::this_thread::sleep_for(300ms);
    const std::string now = program.Row(1);
    if (now == held) break;
    held = now;
  }
  std::this_thread::sleep_for(500ms);
  ASSERT_EQ(program.Row(1), held) << "the ticks went on during the pause";

  program.PressKeys("x");
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (program.Row(1) == held && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_NE(program.Row(1), held) << "the converter did not go on after the key";
  EXPECT_EQ(program.Row(2), "Keys read 0") << "the key that ended the pause was queued";

  program.PressKeys("y");
  program.WaitForRow(4, "79");
  program.PressCtrlBreak();
  program.ExpectExitCode(0);
}

TEST(WindowE2e, StopKeysEndARunningConverterWithoutPrompt) {
  for (bool scroll_lock : {false, true}) {
    SCOPED_TRACE(scroll_lock ? "Ctrl+Scroll Lock" : "Ctrl+Break");
    ProgramUnderTest program(StandInProgram());
    program.StartAndWaitForWindow({"keys"});
    program.WaitForRow(2, "Keys read 0");
    program.PressKeySym(XK_Scroll_Lock);  // without Ctrl it does nothing
    program.PressKeys("k");
    program.WaitForRow(4, "6B");
    if (scroll_lock) {
      program.PressCtrlScrollLock();
    } else {
      program.PressCtrlBreak();
    }
    program.ExpectExitCode(0);
  }
}

TEST(WindowE2e, ErrorDialogShowsTheErrorAndYesGoesOn) {
  // Yes by its key, by Enter (the default button) and by the mouse.
  for (const std::string answer : {"y", "\r", "click"}) {
    SCOPED_TRACE("answer " + answer);
    ProgramUnderTest program(StandInProgram());
    program.StartAndWaitForWindow({"error-53"});
    const DialogView box = program.WaitForDialog("Unhandled Error #53");
    EXPECT_EQ(box.lines, (std::vector<std::string>{"File not found", "Continue?"}));
    EXPECT_EQ(box.buttons, (std::vector<std::string>{"Yes", "No"}));
    // The converter waits for the answer while the window goes on showing.
    EXPECT_EQ(program.Row(1), "Raising error 53");
    EXPECT_EQ(program.Row(2), "");

    if (answer == "click") {
      program.ClickDialogButton("Yes");
    } else {
      program.PressDialogKeys(answer);
    }
    program.WaitForRow(2, "Went on after Yes");
    program.WaitForRow(25, kPrompt);
    EXPECT_FALSE(program.DialogOpen("Unhandled Error #53"));
    program.PressKeys(" ");
    program.ExpectExitCode(0);
  }
}

TEST(WindowE2e, ErrorDialogNoEndsAtOnceWithoutPrompt) {
  for (const std::string answer : {"n", "click"}) {
    SCOPED_TRACE("answer " + answer);
    ProgramUnderTest program(StandInProgram());
    program.StartAndWaitForWindow({"error-76"});
    const DialogView box = program.WaitForDialog("Unhandled Error #76");
    EXPECT_EQ(box.lines, (std::vector<std::string>{"Path not found", "Continue?"}));
    if (answer == "click") {
      program.ClickDialogButton("No");
    } else {
      program.PressDialogKeys(answer);
    }
    // Without a prompt nothing waits for a key: the program ends by itself.
    program.ExpectExitCode(0);
  }
}

TEST(WindowE2e, ClosingTheWindowEndsTheWaitOfAnOpenDialog) {
  ProgramUnderTest program(StandInProgram());
  program.StartAndWaitForWindow({"error-70"});
  program.WaitForDialog("Unhandled Error #70");
  program.CloseWindow();
  program.ExpectExitCode(0);
}

TEST(WindowE2e, OutOfMemoryShowsItsBoxAndEndsWithZero) {
  ProgramUnderTest program(StandInProgram());
  program.StartAndWaitForWindow({"out-of-memory"});
  const DialogView box = program.WaitForDialog("Critical Error");
  EXPECT_EQ(box.lines, std::vector<std::string>{"Out of memory"});
  EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
  program.ClickDialogButton("OK");
  program.ExpectExitCode(0);
}

TEST(WindowE2e, DrawsTheSameWithoutFramebufferObjects) {
  ProgramUnderTest program(StandInProgram());
  // Mesa then leaves the extension out, and the window draws straight.
  program.StartAndWaitForWindow({}, {"MESA_EXTENSION_OVERRIDE=-GL_EXT_framebuffer_object"});
  program.WaitForRow(1, "Stand-in");
  program.WaitForRow(25, kPrompt);
  program.PressKeys("z");
  program.ExpectExitCode(0);
}

}  // namespace
}  // namespace tornavex::e2e
