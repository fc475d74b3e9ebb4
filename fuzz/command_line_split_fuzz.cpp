// The command-line split and the title rule on any byte string.
#include <cstddef>
#include <cstdint>
#include <string>

#include "converter/command_line_split.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tornavex;
  if (size == 0) return 0;  // an empty text never reaches the split
  const std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::FreshProgram fresh;
  Program& program = fresh.program();
  SplitCommandLine(program, text);

  TORNAVEX_FUZZ_CHECK(program.track_count >= 0 && program.track_count <= kMaxTracks);
  TORNAVEX_FUZZ_CHECK(program.source_folder.empty() || program.source_folder.back() == '\\');
  TORNAVEX_FUZZ_CHECK(program.source_folder.size() <= text.size());
  TORNAVEX_FUZZ_CHECK(text.starts_with(program.source_folder));
  for (int j = 1; j <= program.track_count; ++j) {
    const Track& track = program.track(j);
    TORNAVEX_FUZZ_CHECK(track.title.size() == static_cast<std::size_t>(kTitleLength));
    TORNAVEX_FUZZ_CHECK(track.title == TitleFromBaseName(track.base_name));
    // The path the WAV file is opened under is a piece of the text.
    TORNAVEX_FUZZ_CHECK(text.find(track.base_name + ".wav") != std::string::npos);
  }
  for (int j = program.track_count + 1; j <= kMaxTracks; ++j) {
    TORNAVEX_FUZZ_CHECK(program.track(j).base_name.empty() && program.track(j).title.empty());
  }
  return 0;
}
