// The real program's peak resident memory over a whole run that fills the
// 16 MiB image, read from /proc at its closing prompt. The figure includes
// the window: freeglut, Mesa's software renderer and the libraries they map.
// The window platform's stand-in, at its own closing prompt after one
// drawn screen, has all of that and no converter. The difference bounds the
// converter's share from above (the window itself grows by a few MiB while
// it redraws a changing screen), and must stay within 48 MiB: the zero
// block and a track's text of up to 16 MiB each, and the rest. The
// converter's exact figure comes from tests/unit/peak_memory_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/program_under_test.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TORNAVEX_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TORNAVEX_SANITIZED 1
#endif
#endif

namespace tornavex::e2e {
namespace {

constexpr std::uint32_t kOutputRate = 15638;
constexpr std::uint32_t kImageBytes = 16'777'216;
constexpr std::int64_t kConverterLimitKiB = 48 * 1024;
constexpr const char* kPrompt = "Press any key to continue";

void Put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8 & 0xFF));
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// 8-bit mono at the output rate: a track's size is its number of sample bytes.
std::string WavHeader(std::uint32_t sample_bytes) {
  std::string out = "RIFF";
  Put32(out, 36 + sample_bytes);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, 1);
  Put32(out, kOutputRate);
  Put32(out, kOutputRate);
  Put16(out, 1);
  Put16(out, 8);
  out += "data";
  Put32(out, sample_bytes);
  return out;
}

void WriteRawFile(const std::filesystem::path& path, std::uint32_t size) {
  std::ofstream out(path, std::ios::binary);
  std::string piece(64 * 1024, '\0');
  for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>(i * 37 % 251);
  for (std::uint32_t written = 0; written < size;) {
    const auto n = std::min<std::uint32_t>(size - written, static_cast<std::uint32_t>(piece.size()));
    out.write(piece.data(), n);
    written += n;
  }
}

// Track sizes that fill the room after the directory to its last byte,
// while the whole seconds pass the capacity test.
std::vector<std::uint32_t> FillingSizes(std::uint32_t track_count) {
  const std::uint32_t room = kImageBytes - (3 * track_count + 2) * 16;
  std::vector<std::uint32_t> sizes(track_count, room / track_count);
  sizes.back() = room - (track_count - 1) * (room / track_count);
  return sizes;
}

struct Memory {
  std::int64_t peak_kib = -1;       // VmHWM
  std::int64_t anonymous_kib = -1;  // RssAnon now
  std::int64_t files_kib = -1;      // RssFile now: the mapped libraries
};

Memory MemoryOf(pid_t pid) {
  Memory memory;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    const auto value = [&](const char* field) { return std::stoll(line.substr(std::string(field).size())); };
    if (line.starts_with("VmHWM:")) memory.peak_kib = value("VmHWM:");
    if (line.starts_with("RssAnon:")) memory.anonymous_kib = value("RssAnon:");
    if (line.starts_with("RssFile:")) memory.files_kib = value("RssFile:");
  }
  return memory;
}

std::string Describe(const Memory& memory) {
  return "VmHWM " + std::to_string(memory.peak_kib) + " KiB (at the prompt RssAnon " +
         std::to_string(memory.anonymous_kib) + " KiB, RssFile " + std::to_string(memory.files_kib) + " KiB)";
}

TEST(PeakMemoryE2e, FullImageRunStaysWithinItsLimit) {
  Memory window_alone;
  {
    ProgramUnderTest stand_in(StandInProgram());
    stand_in.StartAndWaitForWindow();
    stand_in.WaitForRow(25, kPrompt);
    window_alone = MemoryOf(stand_in.pid());
    stand_in.PressKeys(" ");
    stand_in.ExpectExitCode(0);
  }
  ASSERT_GT(window_alone.peak_kib, 0);
  std::printf("window platform alone: %s\n", Describe(window_alone).c_str());

  for (std::uint32_t track_count : {14u, 1u}) {
    SCOPED_TRACE(std::to_string(track_count) + " track(s)");
    ProgramUnderTest program;
    std::vector<std::string> arguments;
    const std::vector<std::uint32_t> sizes = FillingSizes(track_count);
    for (std::uint32_t number = 1; number <= track_count; ++number) {
      const std::string base_name = "Part" + std::to_string(number);
      std::ofstream(program.folder() / (base_name + ".wav"), std::ios::binary)
          << WavHeader(sizes[number - 1]);
      WriteRawFile(program.folder() / (base_name + ".raw"), sizes[number - 1]);
      arguments.push_back((program.folder() / (base_name + ".wav")).string());
    }
    program.StartAndWaitForWindow(arguments);
    program.PressKeys("11");
    program.WaitForRow(25, kPrompt, 180s);
    const Memory run = MemoryOf(program.pid());
    EXPECT_EQ(program.Row(23), "Die Datei TORNAVEX.reu kann nun mit TORNAVEX v02 abgespielt werden.");
    program.PressKeys(" ");
    program.ExpectExitCode(0);
    EXPECT_EQ(std::filesystem::file_size(program.folder() / "TORNAVEX.reu"), kImageBytes);

    const std::int64_t converter_kib = run.peak_kib - window_alone.peak_kib;
    std::printf("whole run with %u track(s): %s; converter's share at most %lld KiB\n", track_count,
                Describe(run).c_str(), static_cast<long long>(converter_kib));
    RecordProperty("peak_kib_" + std::to_string(track_count) + "_tracks", std::to_string(run.peak_kib));
#ifndef TORNAVEX_SANITIZED
    EXPECT_LE(converter_kib, kConverterLimitKiB);
#endif
  }
}

}  // namespace
}  // namespace tornavex::e2e
