// The command line and the working folder, as the converter expects them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tornavex {

// The Unix root seen as a Windows drive, as Windows layers on Linux map it.
// A drop delivers full paths with a drive letter, and the converter's split
// relies on the ":" after it to end an item that holds no ".".
inline constexpr std::string_view kUnixRootDrive = "Z:";

// The arguments joined by single blanks, each made a full path on drive Z:
// (a relative one against start_folder) with every "/" turned into the
// backslash that the converter's split looks for. An empty argument stays
// empty.
std::string CommandLineFromArguments(const std::vector<std::string>& arguments,
                                     const std::string& start_folder);

// A path as the converter names it ("Z:\a\b.wav", or a relative one) as
// the system opens it ("/a/b.wav").
std::string NativePath(std::string_view path);

// The folder the program was started from, and the executable's own folder.
std::string CurrentFolder();
std::string ExecutableFolder();
// Makes the executable's folder the current directory; false on failure.
bool ChangeToExecutableFolder();

}  // namespace tornavex
