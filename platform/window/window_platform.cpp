#include "platform/window/window_platform.h"

#include <X11/Xlib.h>
#include <pthread.h>

#include <GL/glew.h>
// After glew.h, which must come first.
#include <GL/freeglut.h>
#include <GL/glx.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TORNAVEX_LEAK_CHECK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TORNAVEX_LEAK_CHECK 1
#endif
#ifdef TORNAVEX_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/command_line.h"
#include "platform/window/glyphs.h"
#include "platform/window/keys.h"
#include "platform/window/message_box.h"
#include "platform/window/side_connection.h"

namespace tornavex {
namespace {

constexpr int kWindowWidth = kScreenColumns * kGlyphWidth;
constexpr int kWindowHeight = kScreenRows * kGlyphHeight;
constexpr unsigned kFrameMilliseconds = 16;  // about 60 redraws a second
constexpr auto kAnswerPoll = std::chrono::milliseconds(10);
constexpr int kNoDisplayExitCode = 1;
// How long a stopped converter may take to reach its next check point. One
// that takes longer is blocked in a system call (a file on a mount that
// hangs), and the process ends without it: the system closes its files.
constexpr auto kStopGrace = std::chrono::seconds(1);
constexpr auto kStopPoll = std::chrono::milliseconds(10);

using Clock = std::chrono::steady_clock;

std::string ProgramName(const char* argv0) {
  return argv0 != nullptr ? std::filesystem::path(argv0).filename().string() : "TORNAVEX";
}

// The message boxes as the converter's thread sees them: it posts a request
// and polls for the answer; the main thread shows the box and answers. Only
// atomics are shared: the request is written while the state is idle and
// read once the main thread has taken it.
class WindowHost final : public Host {
 public:
  void Attach(const TextScreenPlatform& platform) { platform_ = &platform; }

  bool AskContinue(int error_number, std::string_view text) override {
    return Ask({"Unhandled Error #" + std::to_string(error_number),
                {std::string(text), "Continue?"},
                {{"Yes", 'y'}, {"No", 'n'}}}) == 0;
  }

  void ShowOutOfMemory() override { Ask({"Critical Error", {"Out of memory"}, {{"OK", 'o'}}}); }

  // Main thread: opens, answers or drops the box as the request stands.
  void Serve(Display* display, Window owner) {
    int state = state_.load(std::memory_order_acquire);
    if (box_ && state != kShown) box_.reset();
    if (state == kWithdrawn) {
      state_.compare_exchange_strong(state, kIdle, std::memory_order_acq_rel);
      return;
    }
    if (state == kAsked && state_.compare_exchange_strong(state, kShown, std::memory_order_acq_rel)) {
      box_ = std::make_unique<MessageBox>(display, owner, request_.title, request_.lines,
                                          request_.buttons);
    }
    if (box_ && box_->choice()) {
      choice_.store(*box_->choice(), std::memory_order_relaxed);
      box_.reset();
      int shown = kShown;
      state_.compare_exchange_strong(shown, kAnswered, std::memory_order_acq_rel);
    }
  }

  MessageBox* box() { return box_.get(); }
  void CloseBox() { box_.reset(); }

 private:
  struct Request {
    std::string title;
    std::vector<std::string> lines;
    std::vector<MessageBoxButton> buttons;
  };
  enum State : int { kIdle, kAsked, kShown, kAnswered, kWithdrawn };

  // The chosen button's index; -1 when a stop ended the wait.
  int Ask(Request request) {
    if (platform_->StopRequested()) return -1;
    request_ = std::move(request);
    state_.store(kAsked, std::memory_order_release);
    while (true) {
      if (state_.load(std::memory_order_acquire) == kAnswered) {
        const int choice = choice_.load(std::memory_order_relaxed);
        state_.store(kIdle, std::memory_order_release);
        return choice;
      }
      if (platform_->StopRequested()) {
        state_.store(kWithdrawn, std::memory_order_release);
        return -1;
      }
      std::this_thread::sleep_for(kAnswerPoll);
    }
  }

  const TextScreenPlatform* platform_ = nullptr;
  Request request_;
  std::atomic<int> state_{kIdle};
  std::atomic<int> choice_{-1};
  std::unique_ptr<MessageBox> box_;  // main thread only
};

// Paints the cells into a pixel buffer on the CPU and hands it to GL in one
// piece: through a framebuffer object that is then stretched over the
// window where the extension exists, straight into the window where not.
class ScreenRenderer {
 public:
  ScreenRenderer() : pixels_(static_cast<std::size_t>(kWindowWidth * kWindowHeight * 4)) {}

  void Prepare() {
    through_framebuffer_ = glewInit() == GLEW_OK && glewIsSupported("GL_EXT_framebuffer_object");
    if (!through_framebuffer_) return;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWindowWidth, kWindowHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffersEXT(1, &framebuffer_);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer_);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture_, 0);
    const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE_EXT) {
      glDeleteFramebuffersEXT(1, &framebuffer_);
      glDeleteTextures(1, &texture_);
      through_framebuffer_ = false;
    }
  }

  void Draw(const Screen& screen, int window_width, int window_height) {
    Paint(screen);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (through_framebuffer_) {
      glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer_);
      glViewport(0, 0, kWindowWidth, kWindowHeight);
      glPixelZoom(1.0f, 1.0f);
      glRasterPos2f(-1.0f, -1.0f);
      glDrawPixels(kWindowWidth, kWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
      glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

      glViewport(0, 0, window_width, window_height);
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, texture_);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
      glBegin(GL_QUADS);
      glTexCoord2f(0.0f, 0.0f);
      glVertex2f(-1.0f, -1.0f);
      glTexCoord2f(1.0f, 0.0f);
      glVertex2f(1.0f, -1.0f);
      glTexCoord2f(1.0f, 1.0f);
      glVertex2f(1.0f, 1.0f);
      glTexCoord2f(0.0f, 1.0f);
      glVertex2f(-1.0f, 1.0f);
      glEnd();
      glBindTexture(GL_TEXTURE_2D, 0);
      glDisable(GL_TEXTURE_2D);
    } else {
      glViewport(0, 0, window_width, window_height);
      glPixelZoom(static_cast<float>(window_width) / kWindowWidth,
                  static_cast<float>(window_height) / kWindowHeight);
      glRasterPos2f(-1.0f, -1.0f);
      glDrawPixels(kWindowWidth, kWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    }
    glutSwapBuffers();
  }

 private:
  void Paint(const Screen& screen) {
    std::vector<std::uint8_t> cells;
    cells.reserve(kScreenRows * kScreenColumns);
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) cells.push_back(screen.Cell(row, column));
    }
    // GL's rows run from the bottom up.
    PaintCells(cells, kScreenColumns, [this](int x, int y, bool lit) {
      const Rgb colour = lit ? kLightGrey : kBlack;
      const std::size_t at = (static_cast<std::size_t>(kWindowHeight - 1 - y) * kWindowWidth +
                              static_cast<std::size_t>(x)) * 4;
      pixels_[at] = colour.red;
      pixels_[at + 1] = colour.green;
      pixels_[at + 2] = colour.blue;
      pixels_[at + 3] = 0xFF;
    });
  }

  std::vector<std::uint8_t> pixels_;
  bool through_framebuffer_ = false;
  GLuint framebuffer_ = 0;
  GLuint texture_ = 0;
};

// What the freeglut callbacks work on; they take no user data.
struct WindowState {
  TextScreenPlatform& platform;
  WindowHost& host;
  SideConnection& side;
  const std::atomic<bool>& converter_done;
  ScreenRenderer renderer;
  std::uint32_t drawn_generation = 0;
  std::optional<Clock::time_point> stop_seen;
};
WindowState* g_window = nullptr;

void OnDisplay() {
  g_window->drawn_generation = g_window->platform.screen().Generation();
  g_window->renderer.Draw(g_window->platform.screen(), glutGet(GLUT_WINDOW_WIDTH),
                          glutGet(GLUT_WINDOW_HEIGHT));
}

// Every press that freeglut delivers comes through here, also one that
// queues nothing, so that the side connection can count it.
void PressKey(std::optional<Key> key) {
  WindowState& window = *g_window;
  window.side.BeforeDeliveredKey(window.platform, window.host.box());
  if (key) window.platform.PressKey(*key);
  window.side.AfterDeliveredKey(window.platform);
}

void OnKeyboard(unsigned char character, int, int) { PressKey(KeyForCharacter(character)); }
void OnSpecial(int glut_key, int, int) { PressKey(KeyForSpecial(glut_key)); }

void OnTimer(int) {
  // A timer that comes due in the pass that closed the window finds no
  // window left to redraw; freeglut treats any call on it as fatal.
  if (glutGetWindow() == 0) return;
  WindowState& window = *g_window;
  window.side.Serve(window.platform, window.host.box());
  window.host.Serve(window.side.display(), window.side.watched());
  if (window.platform.StopRequested() && !window.stop_seen) window.stop_seen = Clock::now();
  if (window.converter_done.load(std::memory_order_acquire) ||
      (window.stop_seen && Clock::now() - *window.stop_seen >= kStopGrace)) {
    glutLeaveMainLoop();
    return;
  }
  if (window.platform.screen().Generation() != window.drawn_generation) glutPostRedisplay();
  glutTimerFunc(kFrameMilliseconds, OnTimer, 0);
}

[[noreturn]] void OnFreeglutError(const char* format, va_list arguments) {
  std::fputs("freeglut: ", stderr);
  std::vfprintf(stderr, format, arguments);
  std::fputc('\n', stderr);
  // freeglut cannot go on after an error, and the converter's thread cannot
  // be unwound from here.
  std::_Exit(1);
}

// Opens the window and runs the event loop until the window is closed or
// the converter has ended. False when no double-buffered mode exists.
bool RunWindow(const char* argv0, WindowState& window) {
  // The program's arguments are file names, never freeglut's options.
  int glut_argc = 1;
  char* glut_argv[] = {const_cast<char*>(argv0), nullptr};
  glutInitErrorFunc(OnFreeglutError);
  glutInit(&glut_argc, glut_argv);
  // freeglut's default calls exit() from inside its loop on a window close.
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA);
  if (glutGet(GLUT_DISPLAY_MODE_POSSIBLE) == 0) {
    std::cerr << ProgramName(argv0) << ": no double-buffered RGBA OpenGL display mode\n";
    glutExit();
    return false;
  }
  glutInitWindowSize(kWindowWidth, kWindowHeight);
  glutInitWindowPosition(0, 0);
  glutCreateWindow("Untitled");
  window.side.Watch(glXGetCurrentDrawable(), glXGetCurrentDisplay());
  window.renderer.Prepare();

  g_window = &window;
  glutDisplayFunc(OnDisplay);
  glutKeyboardFunc(OnKeyboard);
  glutSpecialFunc(OnSpecial);
  glutTimerFunc(kFrameMilliseconds, OnTimer, 0);
  glutMainLoop();  // also closes the window
  g_window = nullptr;
  return true;
}

}  // namespace

int RunWindowProgram(int argc, char** argv, const std::function<void(TextScreenPlatform&)>& converter_main) {
  XInitThreads();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const std::string command_line = CommandLineFromArguments(arguments, CurrentFolder());
  ChangeToExecutableFolder();

  // Checked before anything runs: freeglut would exit without a display.
  std::unique_ptr<SideConnection> side = SideConnection::Open();
  if (!side) {
    const char* display = std::getenv("DISPLAY");
    std::cerr << ProgramName(argv[0]) << ": cannot open the X display \""
              << (display != nullptr ? display : "") << "\"\n";
    return kNoDisplayExitCode;
  }

  WindowHost host;
  TextScreenPlatform platform(host, command_line);
  host.Attach(platform);
  platform.screen().Clear();

  std::atomic<int> exit_code{0};
  std::atomic<bool> converter_done{false};
  std::thread converter([&] {
    // So that a debugger, top or a test can tell it from the window's thread.
    pthread_setname_np(pthread_self(), "converter");
    exit_code.store(platform.Run(converter_main), std::memory_order_relaxed);
    converter_done.store(true, std::memory_order_release);
  });

  WindowState window{platform, host, *side, converter_done, {}, 0, std::nullopt};
  bool ran = false;
  {
#ifdef TORNAVEX_LEAK_CHECK
    // Mesa keeps memory to the end in libraries that are unloaded before
    // the leak check could name them, so the window's thread is not checked.
    __lsan::ScopedDisabler not_for_the_window;
#endif
    ran = RunWindow(argv[0], window);
  }

  // The window is gone: a converter still running is stopped at its next
  // check point or wait, which closes its files.
  platform.RequestStop();
  const Clock::time_point deadline = window.stop_seen.value_or(Clock::now()) + kStopGrace;
  while (!converter_done.load(std::memory_order_acquire) && Clock::now() < deadline) {
    std::this_thread::sleep_for(kStopPoll);
  }
  if (!converter_done.load(std::memory_order_acquire)) std::_Exit(0);
  converter.join();
  host.CloseBox();
  return ran ? exit_code.load(std::memory_order_relaxed) : kNoDisplayExitCode;
}

}  // namespace tornavex
