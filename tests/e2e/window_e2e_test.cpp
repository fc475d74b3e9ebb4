// The window platform end to end, on the stand-in program whose scripted
// converters force errors and echo keys (see stand_in_program.cpp).
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/program_under_test.h"
#include "tests/support/expected.h"

namespace tornavex::e2e {
namespace {

using testing::kPrompt;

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

// The stand-in's converter sleeps in poll() between its ticks, so asleep
// in a timed sleep it is held in the platform's pause.
testing::ThreadState WaitUntilHeld(ProgramUnderTest& program) {
  return program.WaitForConverter(&testing::ThreadState::InTimedSleep, "sleep in the pause");
}

// Back in its own sleep between ticks, it has left the pause.
void WaitUntilGoingOn(ProgramUnderTest& program) {
  program.WaitForConverter(&testing::ThreadState::WaitingForInput, "sleep between ticks after the pause");
}

TEST(WindowE2e, PauseHoldsTheConverterUntilAKeyThatIsSwallowed) {
  ProgramUnderTest program(StandInProgram());
  program.StartAndWaitForWindow({"keys"});
  program.WaitForRow(2, "Keys read 0");
  program.PressPause();
  const testing::ThreadState held = WaitUntilHeld(program);
  // Woken since, it found the pause still on and slept again instead of
  // going on with its ticks.
  program.WaitForConverter(
      [&](const testing::ThreadState& state) { return state.InTimedSleep() && state.sleeps > held.sleeps; },
      "second sleep in the pause");

  program.PressKeys("x");
  WaitUntilGoingOn(program);
  program.PressKeys("y");
  // Had the key that ended the pause been queued, its code 78 would stand here.
  program.WaitForRow(4, "79");
  program.WaitForRow(2, "Keys read 1");
  program.PressCtrlBreak();
  program.ExpectExitCode(0);
}

// Regression: a key typed just before Pause was taken as the key that ends
// the pause, so it was swallowed and the pause was lost. Keys of every kind
// go before the Pause: queued ones, one that freeglut reports but that
// queues nothing, and one that freeglut does not report at all.
TEST(WindowE2e, KeyThenPauseBackToBackQueuesTheKeyAndThenHolds) {
  ProgramUnderTest program(StandInProgram());
  program.StartAndWaitForWindow({"keys"});
  program.WaitForRow(2, "Keys read 0");
  const struct {
    const char* name;
    unsigned long keysym;
    const char* read_as;  // nullptr: queues nothing
  } kinds[] = {
      {"a character", XK_3, "33"},
      {"an extended key", XK_F1, "00-3B"},
      {"Shift alone, which freeglut reports", XK_Shift_L, nullptr},
      {"Scroll Lock alone, which freeglut does not report", XK_Scroll_Lock, nullptr},
  };
  std::vector<std::string> read;
  for (int round = 1; round <= 3; ++round) {
    for (const auto& kind : kinds) {
      SCOPED_TRACE(std::string(kind.name) + ", round " + std::to_string(round));
      program.PressKeySym(kind.keysym);
      program.PressPause();
      // Had the pause gone before the key, the key would have ended it.
      WaitUntilHeld(program);
      program.PressKeys("x");
      if (kind.read_as != nullptr) {
        read.push_back(kind.read_as);
        program.WaitForRow(static_cast<int>(read.size()) + 3, kind.read_as);
      } else {
        WaitUntilGoingOn(program);
      }
    }
  }
  program.PressKeys("q");
  program.WaitForRow(25, kPrompt);
  // The keys that ended the pauses ("x") would stand between the others.
  EXPECT_EQ(program.Row(2), "Keys read " + std::to_string(read.size()));
  for (std::size_t i = 0; i <= read.size(); ++i) {
    EXPECT_EQ(program.Row(static_cast<int>(i) + 4), i < read.size() ? read[i] : "") << "key " << i + 1;
  }
  program.PressKeys(" ");
  program.ExpectExitCode(0);
}

TEST(WindowE2e, PauseThenKeyBackToBackSwallowsTheKey) {
  ProgramUnderTest program(StandInProgram());
  program.StartAndWaitForWindow({"keys"});
  program.WaitForRow(2, "Keys read 0");
  for (int round = 1; round <= 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    program.PressPause();
    program.PressKeys("3");
    // Had "3" been queued, this key would end a pause and be swallowed.
    program.PressKeys("k");
    program.WaitForRow(round + 3, "6B");
  }
  program.WaitForRow(2, "Keys read 5");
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

TEST(WindowE2e, StopEndsTheProgramEvenWhileTheConverterIsBlockedInTheSystem) {
  for (const std::string stop : {"close", "Ctrl+Break", "Ctrl+Scroll Lock"}) {
    SCOPED_TRACE(stop);
    ProgramUnderTest program(StandInProgram());
    program.StartAndWaitForWindow({"blocked"});
    program.WaitForRow(1, "Blocked");
    if (stop == "close") {
      program.CloseWindow();
    } else if (stop == "Ctrl+Break") {
      program.PressCtrlBreak();
    } else {
      program.PressCtrlScrollLock();
    }
    program.ExpectExitCode(0, 3s);
  }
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
