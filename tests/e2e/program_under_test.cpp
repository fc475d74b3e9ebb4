/*
 * Runs the program under test as a child process in a temporary folder of its own and drives it
 * through an X display. Keys and clicks go out through an XDriver, and the screen and its message
 * boxes come back by capturing windows and reading their character cells against known ink and
 * paper colours. Start forks and execs a copy of the executable, with its standard output and
 * error sent to files beside the run folder. Running reaps the child without blocking, and every
 * wait polls until a deadline, adding the screen, window titles and standard error to its failure
 * message. The destructor kills a child that is still alive and removes the whole temporary
 * folder.
 */
#include "tests/e2e/program_under_test.h"

#include <X11/keysym.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/screen.h"

// The test's own environment, copied into the child's in Start.
extern char** environ;

namespace tornavex::e2e {
namespace {

// The pause between two looks in every wait loop below.
constexpr auto kPoll = std::chrono::milliseconds(20);
constexpr const char* kMainWindowTitle = "Untitled";
// The message boxes are black on light grey, the screen light grey on black.
constexpr Rgb kBoxInk = kBlack;
constexpr Rgb kBoxPaper = kLightGrey;
// A row holding either top-left corner ends a box's text in ParseBox; the row below it holds the
// buttons, split at either vertical bar.
constexpr char kDoubleTopLeft = static_cast<char>(0xC9);
constexpr char kSingleTopLeft = static_cast<char>(0xDA);
constexpr char kDoubleVertical = static_cast<char>(0xBA);
constexpr char kSingleVertical = static_cast<char>(0xB3);

using Clock = std::chrono::steady_clock;

// Drops trailing spaces, and leading ones too when asked: "  Yes " becomes "  Yes" without leading
// and "Yes" with it; a row of spaces becomes empty.
std::string Trimmed(std::string text, bool leading = false) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (leading) {
    const auto first = text.find_first_not_of(' ');
    text.erase(0, first == std::string::npos ? text.size() : first);
  }
  return text;
}

// A missing or unreadable file yields an empty string, which FixtureDisplay takes as no display.
std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct BoxLayout {
  std::vector<std::string> lines;
  std::vector<std::string> buttons;
  // Stays -1 when no corner row with a row after it was found.
  int button_row = -1;  // 0-based row of the buttons' labels
};

// Text lines are taken from the rows above the first corner, trimmed on both sides with blank ones
// dropped. The row below the corner is cut at each vertical bar: "  ║ Yes ║ No ║" gives "  "
// (dropped once trimmed), "Yes" and "No". Text after the last bar is never kept.
BoxLayout ParseBox(const std::vector<std::string>& rows) {
  BoxLayout layout;
  std::size_t row = 0;
  for (; row < rows.size(); ++row) {
    if (rows[row].find_first_of(std::string{kDoubleTopLeft, kSingleTopLeft}) != std::string::npos) break;
    const std::string line = Trimmed(rows[row], true);
    if (!line.empty()) layout.lines.push_back(line);
  }
  // Either no corner row was found or it was the last row; either way there is no button row.
  if (row + 1 >= rows.size()) return layout;
  layout.button_row = static_cast<int>(row + 1);
  std::string label;
  for (char c : rows[row + 1]) {
    if (c == kDoubleVertical || c == kSingleVertical) {
      label = Trimmed(label, true);
      if (!label.empty()) layout.buttons.push_back(label);
      label.clear();
    } else {
      label += c;
    }
  }
  return layout;
}

}  // namespace

// The path is fixed at build time; without it this throws before any ProgramUnderTest is made from
// it.
std::filesystem::path RealProgram() {
#ifdef TORNAVEX_E2E_PROGRAM
  return TORNAVEX_E2E_PROGRAM;
#else
  throw std::runtime_error("the converter's executable is not part of this build");
#endif
}

std::filesystem::path StandInProgram() { return TORNAVEX_E2E_STAND_IN; }

namespace {

// Reads a display number written by the test fixture into its state folder, trims line ends and
// spaces, and prefixes a colon, so "99\n" becomes ":99".
std::string FixtureDisplay(const std::string& name) {
  std::string number = ReadWholeFile(std::filesystem::path(TORNAVEX_E2E_XVFB_STATE) / name);
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  if (number.empty()) {
    throw std::runtime_error(
        "no test display: run the end-to-end tests through ctest, whose fixture starts Xvfb, "
        "or set TORNAVEX_E2E_DISPLAY");
  }
  return ":" + number;
}

}  // namespace

std::string TestDisplay() {
  // A non-empty TORNAVEX_E2E_DISPLAY is used as it stands, with no colon added.
  if (const char* display = std::getenv("TORNAVEX_E2E_DISPLAY"); display != nullptr && *display != '\0') {
    return display;
  }
  return FixtureDisplay("display");
}

// No variable overrides the display without GLX; it always comes from the fixture.
std::string TestDisplayWithoutOpenGl() { return FixtureDisplay("display_without_glx"); }

UserIds NobodyIds() {
  const passwd* user = ::getpwnam("nobody");
  if (user == nullptr) throw std::runtime_error("there is no user \"nobody\" to run the program as");
  return {user->pw_uid, user->pw_gid};
}

// Gives the reason a run as "nobody" cannot happen, or an empty string when it can.
std::string WhyNotAsNobody() {
  if (::geteuid() != 0) return "running the program as the user \"nobody\" needs root";
  if (::getpwnam("nobody") == nullptr) return "there is no user \"nobody\" to run the program as";
  return "";
}

// mkdtemp makes a unique parent; the program runs in its "run" subfolder, while its stdout and
// stderr files sit in the parent, so FilesMade sees only what the program itself made.
ProgramUnderTest::ProgramUnderTest(std::filesystem::path executable) : executable_(std::move(executable)) {
  std::string pattern = (std::filesystem::temp_directory_path() / "tornavex-e2e-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = std::filesystem::path(pattern) / "run";
  std::filesystem::create_directory(folder_);
  // A copy of its own, so that whatever the program makes in its
  // executable's folder lands in this test's folder.
  program_ = folder_ / executable_.filename();
  std::filesystem::copy_file(executable_, program_);
}

// Only a child not yet reaped is killed, since a reaped pid may belong to another process.
// remove_all takes an error_code so that a failed removal cannot throw from the destructor.
ProgramUnderTest::~ProgramUnderTest() {
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  driver_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder_.parent_path(), ignored);
}

XDriver& ProgramUnderTest::driver() {
  // The display is first connected when a window is needed, so tests that only wait for the exit
  // code never connect.
  if (!driver_) driver_ = std::make_unique<XDriver>(TestDisplay());
  return *driver_;
}

// Must come before Start, which reads as_nobody_ to choose the user ids.
void ProgramUnderTest::RunAsNobody() {
  as_nobody_ = true;
  // mkdtemp made the test's own folder for root alone.
  std::filesystem::permissions(folder_.parent_path(),
                               std::filesystem::perms::group_exec | std::filesystem::perms::others_exec,
                               std::filesystem::perm_options::add);
}

void ProgramUnderTest::Start(const std::vector<std::string>& arguments,
                             const std::vector<std::string>& extra_environment, DisplayChoice display) {
  // Any DISPLAY inherited from the test is dropped; with DisplayChoice::kNone none is set again,
  // so the program cannot open a display. Extra entries go last.
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!std::string_view(*entry).starts_with("DISPLAY=")) environment.emplace_back(*entry);
  }
  // Mesa's software rasteriser draws on worker threads of its own, whose
  // locking ThreadSanitizer cannot see into; drawing on the calling thread
  // keeps its reports about our code only.
  environment.emplace_back("LP_NUM_THREADS=0");
  if (display == DisplayChoice::kTest) environment.push_back("DISPLAY=" + TestDisplay());
  if (display == DisplayChoice::kWithoutOpenGl) environment.push_back("DISPLAY=" + TestDisplayWithoutOpenGl());
  environment.insert(environment.end(), extra_environment.begin(), extra_environment.end());

  // The strings stay alive in these vectors across the fork, so the char pointers handed to execve
  // stay valid in the child.
  std::vector<std::string> argv_text{program_.string()};
  argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : argv_text) argv.push_back(text.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& text : environment) envp.push_back(text.data());
  envp.push_back(nullptr);

  const std::string out_path = (folder_.parent_path() / "stdout.txt").string();
  const std::string err_path = (folder_.parent_path() / "stderr.txt").string();
  const std::string folder = folder_.string();
  // Looked up before the fork: the child may only make plain system calls.
  const UserIds user = as_nobody_ ? NobodyIds() : UserIds{};
  // Cleared so that ConverterThread looks for the thread of this new process, not of an earlier
  // one.
  converter_thread_ = 0;
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // Exit code 126 marks a failed open or chdir, 125 a failed drop of rights, and 127 a failed
  // execve. The group list and group id go before the user id, because after setuid a non-root
  // process can no longer change them.
  if (pid_ == 0) {
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) ::_exit(126);
    if (as_nobody_ && (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0)) {
      ::_exit(125);
    }
    // Running in the run folder makes relative paths the program writes land in the test's folder.
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
}

void ProgramUnderTest::StartAndWaitForWindow(const std::vector<std::string>& arguments,
                                             const std::vector<std::string>& extra_environment) {
  Start(arguments, extra_environment);
  WaitForWindow();
}

bool ProgramUnderTest::Running() {
  if (pid_ <= 0 || reaped_) return false;
  int status = 0;
  // WNOHANG leaves a live child alone; the status of a finished one is kept for WaitForExit, and
  // reaped_ stops later calls from waiting on the pid again.
  if (::waitpid(pid_, &status, WNOHANG) == pid_) {
    reaped_ = true;
    exit_status_ = status;
    return false;
  }
  return true;
}

int ProgramUnderTest::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Running()) {
    // A timeout reports the screen, window titles and standard error through Describe.
    if (Clock::now() > deadline) throw std::runtime_error("the program did not end in time\n" + Describe());
    std::this_thread::sleep_for(kPoll);
  }
  // A death by signal throws instead of returning, so callers only ever see exit codes.
  if (WIFSIGNALED(exit_status_)) {
    throw std::runtime_error("the program died of signal " + std::to_string(WTERMSIG(exit_status_)) +
                             "\nstandard error:\n" + StandardError());
  }
  return WEXITSTATUS(exit_status_);
}

void ProgramUnderTest::ExpectExitCode(int expected, std::chrono::milliseconds timeout) {
  const int code = WaitForExit(timeout);
  if (code != expected) {
    throw std::runtime_error("the program ended with exit code " + std::to_string(code) + ", not " +
                             std::to_string(expected) + "\nstandard error:\n" + StandardError());
  }
}

std::string ProgramUnderTest::StandardError() const {
  return ReadWholeFile(folder_.parent_path() / "stderr.txt");
}

// Names come in directory order, which the standard does not fix.
std::vector<std::string> ProgramUnderTest::FilesMade() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    if (entry.path() != program_) names.push_back(entry.path().filename().string());
  }
  return names;
}

void ProgramUnderTest::WaitForWindow(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    // Only windows of this pid with the title count, and the first of them is taken.
    const auto windows = driver().FindWindows(kMainWindowTitle, pid_);
    if (!windows.empty()) {
      window_ = windows.front();
      return;
    }
    // A program that ended before its window opened fails at once with its standard error, not
    // after the timeout.
    if (!Running()) {
      throw std::runtime_error("the program ended before its window opened\nstandard error:\n" +
                               StandardError());
    }
    if (Clock::now() > deadline) throw std::runtime_error("no window titled \"Untitled\" appeared");
    std::this_thread::sleep_for(kPoll);
  }
}

XWindow ProgramUnderTest::MainWindow() {
  // Waits on demand, so tests that never called WaitForWindow can still read the screen.
  if (window_ == 0) WaitForWindow();
  return window_;
}

std::vector<std::string> ProgramUnderTest::ScreenRows() {
  // The main window is read as kScreenColumns by kScreenRows cells of light grey on black; any
  // cell that cannot be read makes the whole reading fail.
  const CellReading reading =
      ReadCells(driver().Capture(MainWindow()), kScreenColumns, kScreenRows, kLightGrey, kBlack);
  if (!reading.ok()) throw std::runtime_error("the screen cannot be read: " + reading.error);
  return reading.rows;
}

std::vector<std::string> ProgramUnderTest::ScreenRowsBehindDialog(std::chrono::milliseconds timeout) {
  // Focus is moved to the main window, which leads it to redraw where the box was.
  driver().Focus(MainWindow());
  const auto deadline = Clock::now() + timeout;
  std::string last_error;
  while (true) {
    // Until the window has drawn itself again, the box's pixels stand
    // where it covered the window.
    std::this_thread::sleep_for(kPoll);
    try {
      return ScreenRows();
    } catch (const std::exception& error) {
      last_error = error.what();
    }
    if (Clock::now() > deadline) {
      throw std::runtime_error("the screen behind the box could not be read: " + last_error);
    }
  }
}

// Takes a 1-based row with trailing spaces trimmed; a row outside the screen throws
// std::out_of_range.
std::string ProgramUnderTest::Row(int row) { return Trimmed(ScreenRows().at(static_cast<std::size_t>(row - 1))); }

// Read failures are folded into the text rather than thrown, because this is called while another
// error message is being built. Row numbers are padded to two places, as in " 9|" and "10|".
std::string ProgramUnderTest::Describe() {
  std::string text;
  try {
    const auto rows = ScreenRows();
    text = "the screen showed:\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      text += (i < 9 ? " " : "") + std::to_string(i + 1) + "|" + Trimmed(rows[i]) + "\n";
    }
  } catch (const std::exception& error) {
    text = std::string("the screen could not be read: ") + error.what() + "\n";
  }
  if (pid_ > 0) {
    std::string titles;
    try {
      for (const std::string& title : driver().WindowTitles(pid_)) titles += " \"" + title + "\"";
    } catch (const std::exception&) {
    }
    text += "windows:" + titles + "\n";
  }
  return text + "standard error:\n" + StandardError();
}

void ProgramUnderTest::WaitForRow(int row, const std::string& text, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    try {
      // The row is read before the running check, so a program that ended after drawing the wanted
      // text still counts as a match.
      if (Row(row) == text) return;
    } catch (const std::exception&) {
      // A frame may be half drawn; look again.
    }
    if (!Running()) throw std::runtime_error("the program ended while waiting for row " + std::to_string(row));
    if (Clock::now() > deadline) {
      throw std::runtime_error("row " + std::to_string(row) + " never read \"" + text + "\"\n" + Describe());
    }
    std::this_thread::sleep_for(kPoll);
  }
}

void ProgramUnderTest::WaitUntilInputHandled() {
  // The main thread's sleep count is read after Sync; its thread id is the pid, hence LookAt(pid_,
  // pid_).
  driver().Sync();
  const std::uint64_t sleeps = testing::LookAt(pid_, pid_).sleeps;
  // freeglut's loop goes to sleep in select() only when no event is left to
  // handle; a sleep there that began after the input had arrived means that
  // the input has been handled. (Waits for replies of the X server use
  // poll(), waits for locks futex().)
  try {
    testing::WaitForThread(
        pid_, pid_,
        [&](const testing::ThreadState& state) {
          return state.sleeps > sleeps &&
                 (state.sleeping_in == SYS_select || state.sleeping_in == SYS_pselect6);
        },
        "sleep of the window's event loop after the input");
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(std::string(error.what()) + "\n" + Describe());
  }
}

// The thread id is kept until the next Start; it is looked for every millisecond for up to 60
// seconds.
pid_t ProgramUnderTest::ConverterThread() {
  if (converter_thread_ != 0) return converter_thread_;
  const auto deadline = Clock::now() + 60s;
  while ((converter_thread_ = testing::ThreadNamed(pid_, "converter")) == 0) {
    if (!Running()) throw std::runtime_error("the program ended before its converter's thread was seen");
    if (Clock::now() > deadline) throw std::runtime_error("no thread named \"converter\" in the program");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return converter_thread_;
}

testing::ThreadState ProgramUnderTest::Converter() { return testing::LookAt(pid_, ConverterThread()); }

// On failure the thread helper's message is extended with the screen and standard error.
testing::ThreadState ProgramUnderTest::WaitForConverter(
    const std::function<bool(const testing::ThreadState&)>& seen, const std::string& what) {
  try {
    return testing::WaitForThread(pid_, ConverterThread(), seen, what);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(std::string(error.what()) + "\n" + Describe());
  }
}

void ProgramUnderTest::PressKeys(const std::string& text) {
  // Focus comes first, so the keys go to the main window even while a box is open.
  driver().Focus(MainWindow());
  driver().Type(text);
}

void ProgramUnderTest::PressKeySym(unsigned long keysym, bool control) {
  driver().Focus(MainWindow());
  driver().PressKeySym(keysym, control);
}

// Pause and Ctrl+Break share one keysym; only the control flag tells them apart.
void ProgramUnderTest::PressPause() { PressKeySym(XK_Pause); }
void ProgramUnderTest::PressCtrlBreak() { PressKeySym(XK_Pause, true); }
void ProgramUnderTest::PressCtrlScrollLock() { PressKeySym(XK_Scroll_Lock, true); }

DialogView ProgramUnderTest::WaitForDialog(const std::string& title, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::string last_error;
  while (true) {
    // A box already answered but still listed is dropped, so the next box with the same title is
    // the one read.
    auto windows = driver().FindWindows(title, pid_);
    std::erase(windows, answered_dialog_);
    if (!windows.empty()) {
      try {
        const Picture picture = driver().Capture(windows.front());
        // The box's cell grid comes from its picture size divided by the glyph size, read black on
        // light grey.
        const CellReading reading = ReadCells(picture, picture.width / kGlyphWidth,
                                              picture.height / kGlyphHeight, kBoxInk, kBoxPaper);
        if (reading.ok()) {
          const BoxLayout layout = ParseBox(reading.rows);
          // A box counts as read only once its button row shows at least one label, because it may
          // still be half drawn; it then becomes the target of Dialog.
          if (!layout.buttons.empty()) {
            dialog_ = windows.front();
            dialog_title_ = title;
            return {title, layout.lines, layout.buttons};
          }
          last_error = "no buttons found";
        } else {
          last_error = reading.error;
        }
      } catch (const std::exception& error) {
        last_error = error.what();
      }
    }
    if (!Running()) throw std::runtime_error("the program ended while waiting for box \"" + title + "\"");
    if (Clock::now() > deadline) {
      throw std::runtime_error("no box titled \"" + title + "\" could be read (" + last_error + ")\n" +
                               Describe());
    }
    std::this_thread::sleep_for(kPoll);
  }
}

XWindow ProgramUnderTest::Dialog() {
  // Only a box found by WaitForDialog can be typed into or clicked.
  if (dialog_ == 0) throw std::runtime_error("no box has been waited for");
  return dialog_;
}

// Every window with the title counts here, answered ones included.
bool ProgramUnderTest::DialogOpen(const std::string& title) { return !driver().FindWindows(title, pid_).empty(); }

void ProgramUnderTest::PressDialogKeys(const std::string& text) {
  driver().Focus(Dialog());
  driver().Type(text);
}

void ProgramUnderTest::AnswerDialog(bool yes) {
  PressDialogKeys(yes ? "y" : "n");
  // Remembering the answered box lets the next WaitForDialog skip it while it is still closing.
  answered_dialog_ = dialog_;
}

// Clicks the middle of the cell holding the label's first character: a label found at column 10 of
// the button row gives x = 10 * kGlyphWidth + kGlyphWidth / 2.
void ProgramUnderTest::ClickDialogButton(const std::string& label) {
  const Picture picture = driver().Capture(Dialog());
  const CellReading reading = ReadCells(picture, picture.width / kGlyphWidth, picture.height / kGlyphHeight,
                                        kBoxInk, kBoxPaper);
  if (!reading.ok()) throw std::runtime_error("the box cannot be read: " + reading.error);
  const BoxLayout layout = ParseBox(reading.rows);
  if (layout.button_row < 0) throw std::runtime_error("the box has no buttons");
  const std::string& row = reading.rows[static_cast<std::size_t>(layout.button_row)];
  const auto column = row.find(label);
  if (column == std::string::npos) throw std::runtime_error("the box has no button " + label);
  driver().Click(Dialog(), static_cast<int>(column) * kGlyphWidth + kGlyphWidth / 2,
                 layout.button_row * kGlyphHeight + kGlyphHeight / 2);
}

void ProgramUnderTest::CloseWindow() { driver().SendClose(MainWindow()); }

}  // namespace tornavex::e2e
