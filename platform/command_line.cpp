#include "platform/command_line.h"

#include <unistd.h>

#include <climits>
#include <filesystem>

namespace tornavex {

std::string CommandLineFromArguments(const std::vector<std::string>& arguments,
                                     const std::string& start_folder) {
  std::string text;
  for (const std::string& argument : arguments) {
    std::string path = argument;
    if (!path.empty() && path.front() != '/') {
      path = start_folder + (start_folder.ends_with('/') ? "" : "/") + path;
    }
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    if (!text.empty()) text += ' ';
    text += path;
  }
  return text;
}

std::string CurrentFolder() {
  std::error_code error;
  auto folder = std::filesystem::current_path(error);
  return error ? std::string() : folder.string();
}

std::string ExecutableFolder() {
  std::error_code error;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : executable.parent_path().string();
}

bool ChangeToExecutableFolder() {
  const std::string folder = ExecutableFolder();
  return !folder.empty() && ::chdir(folder.c_str()) == 0;
}

}  // namespace tornavex
