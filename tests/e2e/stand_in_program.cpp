// The window platform with scripted converters in place of the real one, so
// that its end-to-end tests can force what the real converter only meets
// by chance (a run-time error, exhausted memory) and watch keys and pauses.
// The script is the name of the last argument:
//   (none)         one line, then the closing prompt
//   error-<n>      raises run-time error n; after Yes prints "Went on after Yes"
//   out-of-memory  runs out of memory
//   keys           row 1 counts ticks, row 2 the keys read; each key read is
//                  printed from row 4 on as its bytes in hex; "q" ends
//   blocked        prints "Blocked", then blocks in a system call that no
//                  stop can end (opening a FIFO that nobody writes to)
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <new>
#include <string>

#include "platform/text_screen_platform.h"
#include "platform/window/window_platform.h"

namespace {

using tornavex::TextScreenPlatform;

std::string Script(const std::string& command_line) {
  const auto cut = command_line.find_last_of('\\');
  return cut == std::string::npos ? command_line : command_line.substr(cut + 1);
}

std::string Hex(const std::string& key) {
  std::string text;
  for (char c : key) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned char>(c));
    text += (text.empty() ? "" : "-") + std::string(byte);
  }
  return text;
}

[[noreturn]] void EchoKeys(TextScreenPlatform& io) {
  int keys_read = 0;
  int key_row = 4;
  for (long tick = 0;; ++tick) {
    io.LocateCursor(1, 1);
    io.PrintItem("Ticks " + std::to_string(tick));
    io.LocateCursor(2, 1);
    io.PrintItem("Keys read " + std::to_string(keys_read));
    const std::string key = io.ReadKey();
    if (key == "q") io.EndProgram();
    if (!key.empty()) {
      ++keys_read;
      io.LocateCursor(key_row++, 1);
      io.PrintItem(Hex(key));
    }
    // Not sleep_for, which the platform's waits use: a test tells by the
    // system call that the converter sleeps here and not in a pause.
    ::poll(nullptr, 0, 20);
  }
}

void RunScript(TextScreenPlatform& io) {
  const std::string script = Script(io.CommandLineText());
  io.ClearScreen();
  if (script.starts_with("error-")) {
    io.PrintLine("Raising error " + script.substr(6));
    io.RaiseError(std::stoi(script.substr(6)));
    io.CheckPoint();
    io.PrintLine("Went on after Yes");
  } else if (script == "out-of-memory") {
    io.PrintLine("Running out of memory");
    throw std::bad_alloc();
  } else if (script == "keys") {
    EchoKeys(io);
  } else if (script == "blocked") {
    io.PrintLine("Blocked");
    ::mkfifo("blocking.fifo", 0600);
    const int fd = ::open("blocking.fifo", O_RDONLY);
    if (fd >= 0) ::close(fd);
    io.PrintLine("Not blocked");
  } else {
    io.PrintLine("Stand-in");
  }
  io.EndProgram();
}

}  // namespace

int main(int argc, char** argv) { return tornavex::RunWindowProgram(argc, argv, RunScript); }
