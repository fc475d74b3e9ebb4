// The end-to-end harness: runs the real program (or the window platform's
// stand-in) in a window on the tests' own Xvfb and acts as its user.
//
// Writing a new end-to-end test:
//   1. Add a TEST to a *_e2e_test.cpp file here (or a new such file, listed
//      in CMakeLists.txt beside the others); ctest starts Xvfb for it.
//   2. Make a ProgramUnderTest. Put input files into folder() first (for
//      example WAV and raw files); then Start() with the arguments, which
//      are paths as the user would drop them (relative ones are taken
//      against folder()). The executable runs from its own copy in folder(),
//      so TORNAVEX.reu and any other file it makes appear there.
//   3. Act and look: WaitForRow(row, text) waits until a row reads so;
//      ScreenRows() reads the whole screen now; PressKeys("21"),
//      PressPause(), PressCtrlBreak(); WaitForDialog("Unhandled Error #53")
//      returns the box's text lines, AnswerDialog(true) says Yes;
//      CloseWindow() closes the window as its close button would.
//   4. End with ExpectExitCode(0), or WaitForExit() for the code itself;
//      the destructor kills a program still running.
// A check that something did NOT happen first waits until the program has
// been where it could have happened, never for a fixed time:
// WaitUntilInputHandled() after keys, WaitForConverter() for the thread
// that runs the converter (asleep in one of the platform's waits, it has
// looked at its keys, files and flags).
// Tests of what an unprivileged user meets (a folder the program may not
// write, a file it may not read) call RunAsNobody() before Start(), as root
// is stopped by no permission. Switching users needs root, so such a test
// first asks WhyNotAsNobody() and skips with its answer.
// Every wait has a timeout, long enough that only a program gone wrong
// meets it, even in a sanitizer build on a small busy machine; on one the
// harness throws, and the message holds what the screen showed, which
// gtest prints as the failure.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/x_driver.h"
#include "tests/support/thread_watch.h"

namespace tornavex::e2e {

using namespace std::chrono_literals;

// The converter's executable, and the stand-in that runs the window
// platform with scripted converters (see stand_in_program.cpp).
std::filesystem::path RealProgram();
std::filesystem::path StandInProgram();

// The display of the tests' Xvfb (the ctest fixture writes it down), or
// $TORNAVEX_E2E_DISPLAY to watch the tests on a desktop.
std::string TestDisplay();
// The fixture's second Xvfb, which has no OpenGL (no GLX extension).
std::string TestDisplayWithoutOpenGl();

enum class DisplayChoice { kTest, kWithoutOpenGl, kNone };

// The user "nobody" and its group, whom RunAsNobody() runs the program as.
struct UserIds {
  uid_t uid = 0;
  gid_t gid = 0;
};
UserIds NobodyIds();
// Why the program cannot be run as "nobody" here, or "" when it can.
std::string WhyNotAsNobody();

struct DialogView {
  std::string title;
  std::vector<std::string> lines;    // the text above the buttons, trimmed
  std::vector<std::string> buttons;  // labels, left to right
};

class ProgramUnderTest {
 public:
  explicit ProgramUnderTest(std::filesystem::path executable = RealProgram());
  ~ProgramUnderTest();
  ProgramUnderTest(const ProgramUnderTest&) = delete;
  ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

  // A fresh folder that holds the program's copy; removed afterwards.
  const std::filesystem::path& folder() const { return folder_; }

  // Starts the program with these arguments from folder(). extra_environment
  // holds NAME=value entries; with kNone the program gets no DISPLAY.
  void Start(const std::vector<std::string>& arguments = {},
             const std::vector<std::string>& extra_environment = {},
             DisplayChoice display = DisplayChoice::kTest);
  // From the next Start() on, the program runs as the user "nobody", with
  // no supplementary groups. The folders above folder() let it pass; what
  // it may do in folder() is up to the test.
  void RunAsNobody();
  // Start() and a wait for the main window.
  void StartAndWaitForWindow(const std::vector<std::string>& arguments = {},
                             const std::vector<std::string>& extra_environment = {});

  void WaitForWindow(std::chrono::milliseconds timeout = 60s);
  // The 25 rows of 80 characters; throws when a cell matches no glyph.
  std::vector<std::string> ScreenRows();
  // A row (1 to 25) without trailing blanks.
  std::string Row(int row);
  // The screen while an error box stands over it: the main window is raised
  // above the box (Xvfb has no window manager to keep the box on top) and
  // read once it has been drawn again. The box stays open; AnswerDialog
  // raises it again.
  std::vector<std::string> ScreenRowsBehindDialog(std::chrono::milliseconds timeout = 60s);
  // Waits until the row, without trailing blanks, reads exactly text.
  void WaitForRow(int row, const std::string& text, std::chrono::milliseconds timeout = 60s);

  // Waits until the window has handled every key and other input sent to
  // it so far: freeglut sleeps for events only once it has handled all it
  // has received.
  void WaitUntilInputHandled();
  // The thread that runs the converter, as /proc shows it now.
  testing::ThreadState Converter();
  // Looks at that thread until `seen` holds; throws, naming `what`, when
  // it ends first or only a program gone wrong would take that long.
  testing::ThreadState WaitForConverter(const std::function<bool(const testing::ThreadState&)>& seen,
                                        const std::string& what);

  void PressKeys(const std::string& text);
  void PressKeySym(unsigned long keysym, bool control = false);
  void PressPause();
  void PressCtrlBreak();
  void PressCtrlScrollLock();

  // Waits for a box with exactly this title and reads it; a box already
  // answered with AnswerDialog does not count, so that the next box of the
  // same title can be waited for while the last one is still going.
  DialogView WaitForDialog(const std::string& title, std::chrono::milliseconds timeout = 60s);
  // Answers the open box by its letter key: Yes or No.
  void AnswerDialog(bool yes);
  void PressDialogKeys(const std::string& text);
  void ClickDialogButton(const std::string& label);
  bool DialogOpen(const std::string& title);

  void CloseWindow();
  bool Running();
  // The process id of the program last started, for a look into /proc.
  pid_t pid() const { return pid_; }
  // The exit code; throws when the program does not end in time.
  int WaitForExit(std::chrono::milliseconds timeout = 60s);
  // WaitForExit, throwing with the program's standard error on another code.
  void ExpectExitCode(int expected, std::chrono::milliseconds timeout = 60s);
  std::string StandardError() const;
  // Names in folder() other than the program's own copy.
  std::vector<std::string> FilesMade() const;

 private:
  XDriver& driver();
  pid_t ConverterThread();
  XWindow MainWindow();
  XWindow Dialog();
  std::string Describe();

  std::filesystem::path executable_;
  std::filesystem::path folder_;
  std::filesystem::path program_;
  std::unique_ptr<XDriver> driver_;
  pid_t pid_ = -1;
  bool reaped_ = false;
  int exit_status_ = 0;
  XWindow window_ = 0;
  XWindow dialog_ = 0;
  XWindow answered_dialog_ = 0;
  bool as_nobody_ = false;
  pid_t converter_thread_ = 0;
  std::string dialog_title_;
};

}  // namespace tornavex::e2e
