// Whole runs of the converter end to end: dropped WAV files, the track list,
// the wait for the raw files, the two questions, the conversion and the image,
// all read back from the window's pixels and the files the program leaves.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "converter/mahoney_tables.h"
#include "tests/e2e/program_under_test.h"
#include "tests/support/expected.h"
#include "tests/support/wav_fixture.h"

extern char** environ;

namespace tornavex::e2e {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::Converted;
using testing::ExpectedImage;
using testing::FirstDifference;
using testing::Joined;
using testing::ListedTrack;
using testing::LittleEndian;
using testing::Padded;
using testing::ProgressRow;
using testing::ReadFile;
using testing::ScreenAfter;
using testing::TableFor;
using testing::TrackListLines;
using testing::WriteWavFile;
using testing::kClosingLines;
using testing::kPrompt;


const std::vector<std::string>& kInstructions = testing::kResamplingInstructions;
const std::vector<std::string>& kQuestions = testing::kQuestionLines;
const std::vector<std::string> kStartLines = {testing::kBanner, testing::kRule};

// --- Files ---

// Written under another name first, so that the waiting program never sees
// a file that is only partly there.
void WriteAtOnce(const fs::path& path, const Bytes& bytes) {
  fs::path part = path;
  part += ".part";
  testing::WriteBytes(part, bytes);
  fs::rename(part, path);
}

// Bytes that differ from one offset to the next and from track to track, so
// that a shifted or swapped track shows.
Bytes RawSamples(std::size_t length, std::uint32_t seed) {
  Bytes bytes(length, 0);
  std::uint32_t state = seed;
  for (std::uint8_t& byte : bytes) {
    state = state * 1'664'525u + 1'013'904'223u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

// --- The expected screen ---

void ExpectScreen(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t row = 0; row < expected.size(); ++row) {
    EXPECT_EQ(actual[row], expected[row]) << "row " << row + 1;
  }
}

// --- Acting on the program ---

// Waits until some row starts with `text`.
void WaitForRowStarting(ProgramUnderTest& program, const std::string& text,
                        std::chrono::milliseconds timeout = 60s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    try {
      const std::vector<std::string> rows = program.ScreenRows();
      for (const std::string& row : rows) {
        if (row.starts_with(text)) return;
      }
    } catch (const std::exception&) {
      // A frame may be half drawn; look again.
    }
    if (!program.Running()) throw std::runtime_error("the program ended before a row read \"" + text + "\"");
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("no row began with \"" + text + "\"");
    }
    std::this_thread::sleep_for(20ms);
  }
}

// As a shell looks a command up: a folder on PATH that cannot be read is
// passed over.
fs::path FindSox() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path == nullptr ? "" : path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate = fs::path(folder.empty() ? "." : folder) / "sox";
    std::error_code unreadable;
    if (fs::is_regular_file(candidate, unreadable) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

void RunSox(const fs::path& sox, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), sox.string());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, sox.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start sox");
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("sox failed");
}

// --- The cases ---

TEST(WholeRunE2e, LinuxPathsInAFolderWithABlankGiveTheFolderAndTitlesOfAWindowsDrop) {
  ProgramUnderTest program;
  const fs::path music = program.folder() / "my music";
  fs::create_directory(music);
  WriteWavFile(music / "01 Intro.wav", 1, 15638, 8, 2 * 15638);
  WriteWavFile(music / "02 Song.wav", 2, 44100, 16, 176'400);

  program.StartAndWaitForWindow({(music / "01 Intro.wav").string(), (music / "02 Song.wav").string()});
  program.WaitForRow(16, kInstructions.back());
  ExpectScreen(
      program.ScreenRows(),
      ScreenAfter(Joined({kStartLines, TrackListLines({{"Intro", "00:02", 31'276}, {"Song", "00:01", 15'638}}),
                          kInstructions}),
                  false));

  // The image goes beside the dropped files, not beside the program.
  EXPECT_FALSE(fs::exists(program.folder() / "TORNAVEX.reu"));
  const Bytes image = ReadFile(music / "TORNAVEX.reu");
  const Bytes expected = ExpectedImage({{"Intro", 31'276, {}}, {"Song", 15'638, {}}});
  constexpr std::size_t kDirectoryBytes = (3 * 2 + 2) * 16;
  EXPECT_EQ(FirstDifference(Bytes(image.begin(), image.begin() + kDirectoryBytes),
                            Bytes(expected.begin(), expected.begin() + kDirectoryBytes)),
            "");

  program.CloseWindow();
  program.ExpectExitCode(0);
}

TEST(WholeRunE2e, SoxFilesGiveTheFramesAndDurationsOfTheirOwnHeaders) {
  const fs::path sox = FindSox();
  ASSERT_FALSE(sox.empty()) << "sox makes this test's WAV files: install the package sox";

  // Lengths whose frames, seconds and sizes come out whole, so the expected
  // values are exact.
  const struct {
    const char* name;
    const char* rate;
    const char* channels;
    const char* bits;
    const char* seconds;
  } files[] = {
      {"01 Stereo 16 bit", "44100", "2", "16", "3"},
      {"02 Mono 8 bit", "22050", "1", "8", "2"},
      {"03 Mono 16 bit", "8000", "1", "16", "1.5"},
      {"04 Stereo 8 bit", "11025", "2", "8", "61"},
  };

  ProgramUnderTest program;
  std::vector<std::string> arguments;
  std::vector<ListedTrack> listed;
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    const fs::path wav = program.folder() / (std::string(file.name) + ".wav");
    RunSox(sox, {"-n", "-r", file.rate, "-c", file.channels, "-b", file.bits, wav.string(), "synth",
                 file.seconds, "sine", "440"});
    arguments.push_back(wav.string());

    // The header's own fields, found by walking its chunks.
    const Bytes bytes = ReadFile(wav);
    ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    std::uint32_t channels = 0, rate = 0, bits = 0, data_bytes = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
      const std::string id(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                           bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
      const std::uint32_t length = LittleEndian(bytes, at + 4, 4);
      if (id == "fmt ") {
        ASSERT_EQ(LittleEndian(bytes, at + 8, 2), 1u) << "sox wrote no plain PCM";
        channels = LittleEndian(bytes, at + 10, 2);
        rate = LittleEndian(bytes, at + 12, 4);
        bits = LittleEndian(bytes, at + 22, 2);
      }
      if (id == "data") data_bytes = length;
      at += 8 + length + length % 2;
    }
    // The converter takes the sample data to be the RIFF size less the
    // header; sox's plain layout has nothing else in between.
    ASSERT_EQ(LittleEndian(bytes, 4, 4) + 8 - 44, data_bytes) << "sox wrote more chunks than fmt and data";

    const std::uint64_t frame_bytes = channels * bits / 8;
    ASSERT_GT(frame_bytes, 0u);
    ASSERT_EQ(data_bytes % frame_bytes, 0u);
    const std::uint64_t frames = data_bytes / frame_bytes;
    ASSERT_EQ(frames * kOutputRate % rate, 0u) << "choose a length whose size is whole";
    const std::uint64_t seconds = frames / rate;
    const auto two_digits = [](std::uint64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    listed.push_back({std::string(file.name).substr(3),
                      two_digits(seconds / 60) + ":" + two_digits(seconds % 60),
                      static_cast<std::int64_t>(frames * kOutputRate / rate)});
  }
  // What the lengths above give.
  EXPECT_EQ(listed[0].size, 46'914);
  EXPECT_EQ(listed[3].duration, "01:01");

  program.StartAndWaitForWindow(arguments);
  program.WaitForRow(18, kInstructions.back());
  ExpectScreen(program.ScreenRows(),
               ScreenAfter(Joined({kStartLines, TrackListLines(listed), kInstructions}), false));
  program.CloseWindow();
  program.ExpectExitCode(0);
}

TEST(WholeRunE2e, WaitMovesOnAsTheRawFilesAppearAndKeysTypedMeanwhileAnswerTheQuestions) {
  ProgramUnderTest program;
  const fs::path& folder = program.folder();
  WriteWavFile(folder / "01 Eins.wav", 1, 15638, 8, 15'638);
  WriteWavFile(folder / "02 Zwei.wav", 1, 15638, 8, 25'000);
  program.StartAndWaitForWindow({(folder / "01 Eins.wav").string(), (folder / "02 Zwei.wav").string()});
  program.WaitForRow(16, kInstructions.back());
  const std::vector<ListedTrack> listed = {{"Eins", "00:01", 15'638}, {"Zwei", "00:01", 25'000}};
  const std::vector<std::string> waiting =
      ScreenAfter(Joined({kStartLines, TrackListLines(listed), kInstructions}), false);

  // Without its files the converter waits: asleep in its wait, it has
  // looked for them.
  program.WaitForConverter(&testing::ThreadState::InTimedSleep, "sleep in the wait for the files");
  ExpectScreen(program.ScreenRows(), waiting);

  // The answers wait in the key queue; a key ends only the current second,
  // after which the files are looked for again. At most the poll under way
  // when the keys came is left of that second: a second sleep after it is
  // one of the next second, after the look for the files.
  const Bytes raw_two = RawSamples(25'000, 2);
  WriteAtOnce(folder / "02 Zwei.raw", raw_two);
  program.PressKeys("21");
  program.WaitUntilInputHandled();
  const std::uint64_t sleeps = program.Converter().sleeps;
  program.WaitForConverter(
      [&](const testing::ThreadState& state) { return state.InTimedSleep() && state.sleeps >= sleeps + 2; },
      "sleep in the next second of the wait");
  {
    SCOPED_TRACE("with only track 2's file");
    ExpectScreen(program.ScreenRows(), waiting);
  }

  const Bytes raw_one = RawSamples(15'638, 1);
  WriteAtOnce(folder / "01 Eins.raw", raw_one);
  program.WaitForRow(25, kPrompt);
  ExpectScreen(program.ScreenRows(), ScreenAfter(Joined({kStartLines,
                                                         TrackListLines(listed),
                                                         kInstructions,
                                                         kQuestions,
                                                         {"", ProgressRow(1, 15'638), ProgressRow(2, 25'000)},
                                                         kClosingLines}),
                                                 true));
  program.PressKeys(" ");
  program.ExpectExitCode(0);

  const MahoneyTable& sid_8580_256 = TableFor("2", "1");
  EXPECT_EQ(FirstDifference(ReadFile(folder / "TORNAVEX.reu"),
                            ExpectedImage({{"Eins", 15'638, Converted(raw_one, 15'638, sid_8580_256)},
                                           {"Zwei", 25'000, Converted(raw_two, 25'000, sid_8580_256)}})),
            "");
}

TEST(WholeRunE2e, ClosingTheWindowDuringTheWaitLeavesTheDirectoryAndZeros) {
  ProgramUnderTest program;
  const fs::path& folder = program.folder();
  WriteWavFile(folder / "01 Vorspiel.wav", 2, 44100, 16, 3 * 176'400);
  WriteWavFile(folder / "Zugabe.wav", 1, 8000, 16, 24'000);
  // The raw file of track 2 is there already; the wait stays on track 1.
  WriteAtOnce(folder / "Zugabe.raw", RawSamples(23'457, 5));
  program.StartAndWaitForWindow({(folder / "01 Vorspiel.wav").string(), (folder / "Zugabe.wav").string()});
  program.WaitForRow(16, kInstructions.back());
  program.WaitForConverter(&testing::ThreadState::InTimedSleep, "sleep in the wait for track 1's file");

  program.CloseWindow();
  program.ExpectExitCode(0);
  EXPECT_EQ(FirstDifference(ReadFile(folder / "TORNAVEX.reu"),
                            ExpectedImage({{"Vorspiel", 46'914, {}}, {"Zugabe", 23'457, {}}})),
            "");
}

TEST(WholeRunE2e, WholeRunFromWavFilesToTheFinishedImage) {
  ProgramUnderTest program;
  const fs::path& folder = program.folder();
  WriteWavFile(folder / "01 Intro.wav", 1, 15638, 8, 2 * 15638);
  WriteWavFile(folder / "02 Strophe.wav", 2, 44100, 16, 64 * 176'400);
  WriteWavFile(folder / "03 Outro.wav", 1, 8000, 16, 24'000);
  const std::vector<ListedTrack> listed = {
      {"Intro", "00:02", 31'276}, {"Strophe", "01:04", 1'000'832}, {"Outro", "00:01", 23'457}};
  // The item between the WAV files is not accepted.
  program.StartAndWaitForWindow({(folder / "01 Intro.wav").string(), (folder / "cover.jpg").string(),
                                 (folder / "02 Strophe.wav").string(), (folder / "03 Outro.wav").string()});
  program.WaitForRow(17, kInstructions.back());
  const std::vector<std::string> before_wait = Joined({kStartLines, TrackListLines(listed), kInstructions});
  ExpectScreen(program.ScreenRows(), ScreenAfter(before_wait, false));

  // One raw file of exactly the track's size, one short one whose tail
  // becomes silence, and one too long, whose surplus is never used.
  const Bytes raw_intro = RawSamples(31'276, 11);
  const Bytes aiff_strophe = RawSamples(600'000, 12);
  const Bytes raw_outro = RawSamples(30'000, 13);
  WriteAtOnce(folder / "01 Intro.raw", raw_intro);
  WriteAtOnce(folder / "02 Strophe.aiff", aiff_strophe);
  WriteAtOnce(folder / "03 Outro.raw", raw_outro);

  WaitForRowStarting(program, kQuestions[3]);
  program.PressKeys("x31");  // only "1" is an answer here
  WaitForRowStarting(program, kQuestions[8]);
  program.PressKeySym(XK_Left);
  program.PressKeys("2");
  program.WaitForRow(25, kPrompt);
  ExpectScreen(
      program.ScreenRows(),
      ScreenAfter(Joined({before_wait,
                          kQuestions,
                          {"", ProgressRow(1, 31'276), ProgressRow(2, 1'000'832), ProgressRow(3, 23'457)},
                          kClosingLines}),
                  true));

  // The image is closed before the closing lines, so it is final here.
  const MahoneyTable& sid_6581_128 = TableFor("1", "2");
  EXPECT_EQ(
      FirstDifference(ReadFile(folder / "TORNAVEX.reu"),
                      ExpectedImage({{"Intro", 31'276, Converted(raw_intro, 31'276, sid_6581_128)},
                                     {"Strophe", 1'000'832, Converted(aiff_strophe, 1'000'832, sid_6581_128)},
                                     {"Outro", 23'457, Converted(raw_outro, 23'457, sid_6581_128)}})),
      "");
  EXPECT_TRUE(program.Running());
  program.PressKeys("q");
  program.ExpectExitCode(0);
}

TEST(WholeRunE2e, NoAcceptedItemRunsEveryPhaseToTheEnd) {
  ProgramUnderTest program;
  WriteWavFile(program.folder() / "A.WAV", 1, 15638, 8, 15638);
  program.StartAndWaitForWindow({"A.WAV"});
  program.WaitForRow(25, kPrompt);
  ExpectScreen(program.ScreenRows(),
               ScreenAfter(Joined({kStartLines, TrackListLines({}), kInstructions, {""}, kClosingLines}), true));
  EXPECT_EQ(FirstDifference(ReadFile(program.folder() / "TORNAVEX.reu"), ExpectedImage({})), "");
  program.PressKeys("1");
  program.ExpectExitCode(0);
}

TEST(WholeRunE2e, ClosingTheWindowDuringTheConversionKeepsTheFinishedTracks) {
  ProgramUnderTest program;
  const fs::path& folder = program.folder();
  const std::vector<std::int64_t> sizes = {64 * kOutputRate, 256 * kOutputRate, 64 * kOutputRate};
  // Track 2's raw file is short, so for each of its bytes the file length is
  // asked anew: the track takes seconds, and the window closes inside it.
  const std::vector<Bytes> raws = {RawSamples(static_cast<std::size_t>(sizes[0]), 31), RawSamples(5'000, 32),
                                   RawSamples(static_cast<std::size_t>(sizes[2]), 33)};
  std::vector<std::string> arguments;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const std::string name = "Teil " + std::to_string(i + 1);
    WriteWavFile(folder / (name + ".wav"), 1, 15638, 8, static_cast<std::uint32_t>(sizes[i]));
    WriteAtOnce(folder / (name + ".raw"), raws[i]);
    arguments.push_back((folder / (name + ".wav")).string());
  }
  program.StartAndWaitForWindow(arguments);
  program.PressKeys("13");  // queued until the questions
  WaitForRowStarting(program, "konvertiere Track 2 ...");
  program.CloseWindow();
  program.ExpectExitCode(0);

  // Track 1 was written before track 2's line; track 2 is written only in
  // one piece after its last block, and track 3 was never begun.
  const MahoneyTable& sid_6581_64 = TableFor("1", "3");
  EXPECT_EQ(FirstDifference(ReadFile(folder / "TORNAVEX.reu"),
                            ExpectedImage({{"Teil 1", sizes[0], Converted(raws[0], sizes[0], sid_6581_64)},
                                           {"Teil 2", sizes[1], {}},
                                           {"Teil 3", sizes[2], {}}})),
            "");
}

// --- Linux at the edges of a drop ---

// Waits until some row reads exactly `text`.
void WaitForAnyRow(ProgramUnderTest& program, const std::string& text) {
  WaitForRowStarting(program, Padded(text));
}

TEST(WholeRunE2e, FolderOrExtensionlessFileBeforeAWavFileIsPassedOverAsInAWindowsDrop) {
  const struct {
    std::vector<std::string> dropped;
    std::vector<ListedTrack> listed;
  } cases[] = {
      {{"scans", "a.wav", "README", "02 Beat.wav"}, {{"a", "00:01", 15'638}, {"Beat", "00:02", 31'276}}},
      {{"README", "02 Beat.wav"}, {{"Beat", "00:02", 31'276}}},
      {{"a.wav", "scans", "02 Beat.wav"}, {{"a", "00:01", 15'638}, {"Beat", "00:02", 31'276}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dropped.front() + ", " + c.dropped[1]);
    ProgramUnderTest program;
    const fs::path& folder = program.folder();
    fs::create_directory(folder / "scans");
    testing::WriteBytes(folder / "README", {'r', 'e', 'a', 'd'});
    WriteWavFile(folder / "a.wav", 1, 15638, 8, 15'638);
    WriteWavFile(folder / "02 Beat.wav", 1, 15638, 8, 2 * 15'638);
    std::vector<std::string> arguments;
    for (const std::string& name : c.dropped) arguments.push_back((folder / name).string());

    program.StartAndWaitForWindow(arguments);
    WaitForAnyRow(program, kInstructions.back());
    EXPECT_FALSE(program.DialogOpen("Unhandled Error #76"));
    ExpectScreen(program.ScreenRows(),
                 ScreenAfter(Joined({kStartLines, TrackListLines(c.listed), kInstructions}), false));
    program.CloseWindow();
    program.ExpectExitCode(0);
  }
}

// A FIFO is no file to read: opening it is refused as a device that is not
// ready, and nothing waits for a writer that never comes.
TEST(WholeRunE2e, FifoInPlaceOfAFileIsRefusedAndClosingTheWindowEndsTheProgram) {
  const struct {
    const char* fifo;
    const char* dropped;
  } cases[] = {{"pipe.wav", "pipe.wav"}, {"Takt.raw", "Takt.wav"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fifo);
    ProgramUnderTest program;
    const fs::path& folder = program.folder();
    ASSERT_EQ(::mkfifo((folder / c.fifo).c_str(), 0600), 0);
    WriteWavFile(folder / "Takt.wav", 1, 15638, 8, 15'638);
    program.StartAndWaitForWindow({(folder / c.dropped).string()});
    program.PressKeys("11");  // answers the questions when the raw file stands

    const DialogView box = program.WaitForDialog("Unhandled Error #68");
    EXPECT_EQ(box.lines, (std::vector<std::string>{"Device unavailable", "Continue?"}));
    program.CloseWindow();
    program.ExpectExitCode(0, 3s);
  }
}

}  // namespace
}  // namespace tornavex::e2e
