// The command line and the working folder, as the converter expects them.
#pragma once

#include <string>
#include <vector>

namespace tornavex {

// The arguments joined by single blanks, each made a full path against
// start_folder (a drop always delivers full paths) with every "/" turned
// into the backslash that the converter's split looks for.
std::string CommandLineFromArguments(const std::vector<std::string>& arguments,
                                     const std::string& start_folder);

// The folder the program was started from, and the executable's own folder.
std::string CurrentFolder();
std::string ExecutableFolder();
// Makes the executable's folder the current directory; false on failure.
bool ChangeToExecutableFolder();

}  // namespace tornavex
