/*
 * Turns Linux arguments into the drive-letter, backslash paths the converter splits, and back
 * again, and finds the start and executable folders. Each argument is made absolute, normalised
 * and prefixed with "Z:"; NativePath strips that prefix and turns backslashes into slashes.
 */
#include "platform/command_line.h"

#include <unistd.h>

#include <filesystem>

namespace tornavex {

std::string CommandLineFromArguments(const std::vector<std::string>& arguments,
                                     const std::string& start_folder) {
  std::string text;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    // The blank comes before every argument after the first, even an empty one: {"a", "", "b"}
    // gives two blanks between the two paths.
    if (index > 0) text += ' ';
    const std::string& argument = arguments[index];
    if (argument.empty()) continue;
    // A dropped file arrives as a normalised full path, so "." and ".."
    // steps are resolved: a "." left in them would end the name early.
    std::filesystem::path path(argument);
    if (path.is_relative()) path = std::filesystem::path(start_folder) / path;
    std::string full = path.lexically_normal().string();
    for (char& c : full) {
      if (c == '/') c = '\\';
    }
    text += kUnixRootDrive;
    text += full;
  }
  return text;
}

std::string NativePath(std::string_view path) {
  // Only "Z:" followed by a separator is stripped; "Z:x.wav" keeps its prefix.
  if (path.size() >= 3 && path.substr(0, 2) == kUnixRootDrive && (path[2] == '\\' || path[2] == '/')) {
    path.remove_prefix(2);
  }
  std::string native(path);
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  return native;
}

std::string CurrentFolder() {
  std::error_code error;
  auto folder = std::filesystem::current_path(error);
  return error ? std::string() : folder.string();
}

std::string ExecutableFolder() {
  std::error_code error;
  // An unreadable link gives an empty folder, which ChangeToExecutableFolder reports as failure.
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : executable.parent_path().string();
}

bool ChangeToExecutableFolder() {
  const std::string folder = ExecutableFolder();
  return !folder.empty() && ::chdir(folder.c_str()) == 0;
}

}  // namespace tornavex
