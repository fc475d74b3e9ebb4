// What the real program does when the files around it fail: the error box
// with its exact title and text, the answer, the exit code, the screen, and
// what is left on disk. Also what closing the window leaves of an older
// image. The cases that need an unprivileged user run the program as
// "nobody"; the full disk is a small tmpfs that the test mounts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/program_under_test.h"
#include "tests/support/expected.h"
#include "tests/support/in_memory.h"
#include "tests/support/wav_fixture.h"

namespace tornavex::e2e {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::kBanner;
using testing::kPrompt;
using testing::kRule;
using testing::WriteBytes;

constexpr std::uint32_t kOutputRate = 15638;
constexpr std::size_t kImageBytes = 16'777'216;
constexpr const char* kImageName = "TORNAVEX.reu";
// What an older image from another run held, so that any byte of it left
// behind stands out from the zero fill and from track data.
constexpr std::uint8_t kOlderImageByte = 0xA5;
// Raw files of unsigned silence map to entry 128 of the SID 8580 table 1
// (keys "21"), and a track without its file becomes the same.
constexpr std::uint8_t kRawSilence = 128;
constexpr std::uint8_t kMappedSilence = 55;

// 8-bit mono at the output rate, so that a track's size in the image is its
// number of sample bytes. The samples themselves are never read and are left
// out.
Bytes WavHeader(std::uint32_t sample_bytes) {
  return testing::CanonicalWavHeader(1, kOutputRate, 8, sample_bytes);
}

// Empty for a file that is not there.
Bytes ReadBytes(const fs::path& path) { return fs::exists(path) ? testing::ReadFile(path) : Bytes{}; }

std::vector<std::string> SortedNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// The trimmed screen rows as a test writes them down: rows not listed are blank.
std::vector<std::string> Screen(const std::vector<std::pair<int, std::string>>& rows) {
  std::vector<std::string> screen(25);
  for (const auto& [row, text] : rows) screen.at(static_cast<std::size_t>(row - 1)) = text;
  return screen;
}

std::vector<std::string> Trimmed(std::vector<std::string> rows) {
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  return rows;
}

std::string SizeField(std::int64_t size) {
  const std::string digits = std::to_string(size);
  return std::string(9 - digits.size(), ' ') + digits;
}

struct PlannedTrack {
  std::string base_name;  // "01 Intro": the title is what follows "01 "
  std::uint32_t size;
};

std::string Title(const PlannedTrack& track) { return track.base_name.substr(3); }

std::string Duration(std::uint32_t size) {
  const std::uint32_t seconds = size / kOutputRate;
  const auto two = [](std::uint32_t v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
  return two(seconds / 60) + ":" + two(seconds % 60);
}

// The track list's rows from row 3 on: one row per track, the hyphens, the total.
std::vector<std::pair<int, std::string>> TrackListRows(const std::vector<PlannedTrack>& tracks) {
  std::vector<std::pair<int, std::string>> rows;
  std::int64_t total = 0;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    std::string title = Title(tracks[i]);
    title.resize(29, ' ');
    rows.emplace_back(static_cast<int>(3 + i), "  0" + std::to_string(i + 1) + " " + title + "  " +
                                                   Duration(tracks[i].size) + "   8 Bit, 15638 Hz " +
                                                   SizeField(tracks[i].size) + " Bytes");
    total += tracks[i].size;
  }
  const int below = static_cast<int>(3 + tracks.size());
  rows.emplace_back(below, std::string(60, ' ') + "---------");
  rows.emplace_back(below + 1, std::string(60, ' ') + SizeField(total) + " Bytes");
  return rows;
}

// The track list and, under it, the resampling instructions.
std::vector<std::pair<int, std::string>> WaitingRows(const std::vector<PlannedTrack>& tracks) {
  auto rows = TrackListRows(tracks);
  const int first = static_cast<int>(5 + tracks.size());
  const std::vector<std::string> instructions = Trimmed(testing::kResamplingInstructions);
  for (std::size_t i = 0; i < instructions.size(); ++i) {
    rows.emplace_back(first + static_cast<int>(i), instructions[i]);
  }
  return rows;
}

// The tracks as the image holds them, the first `finished` of them written
// in mapped silence.
std::vector<testing::ImageTrack> InTheImage(const std::vector<PlannedTrack>& tracks, std::size_t finished) {
  std::vector<testing::ImageTrack> image_tracks;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    image_tracks.push_back({Title(tracks[i]), tracks[i].size, i < finished ? Bytes(tracks[i].size, kMappedSilence) : Bytes{}});
  }
  return image_tracks;
}

Bytes ExpectedDirectory(const std::vector<PlannedTrack>& tracks) {
  return testing::ExpectedDirectory(InTheImage(tracks, 0));
}

Bytes ExpectedImage(const std::vector<PlannedTrack>& tracks, std::size_t finished) {
  return testing::ExpectedImage(InTheImage(tracks, finished));
}

// Runs one case of a table. The harness throws on a timeout or a wrong exit
// code; the failure then names the case, and the next case still runs.
void ForCase(const std::string& name, const std::function<void()>& body) {
  SCOPED_TRACE(name);
  try {
    body();
  } catch (const std::exception& error) {
    ADD_FAILURE() << error.what();
  }
}

// Waits for the error box, checks its text and buttons and answers it.
void AnswerBox(ProgramUnderTest& program, int number, const std::string& text, bool yes) {
  SCOPED_TRACE("box #" + std::to_string(number));
  const DialogView box = program.WaitForDialog("Unhandled Error #" + std::to_string(number));
  EXPECT_EQ(box.lines, (std::vector<std::string>{text, "Continue?"}));
  EXPECT_EQ(box.buttons, (std::vector<std::string>{"Yes", "No"}));
  program.AnswerDialog(yes);
}

// Without a prompt nothing waits for a key: the program ends by itself.
void ExpectEndWithoutPrompt(ProgramUnderTest& program) { program.ExpectExitCode(0); }

void ExpectEndAtPrompt(ProgramUnderTest& program) {
  program.PressKeys(" ");
  program.ExpectExitCode(0);
}

// Waits until a row passes a test that its exact text cannot express, such
// as a progress count that keeps changing.
void WaitForRowThat(ProgramUnderTest& program, int row, const std::function<bool(const std::string&)>& test,
                    const std::string& what) {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (true) {
    try {
      if (test(program.Row(row))) return;
    } catch (const std::exception&) {
      // A frame may be half drawn; look again.
    }
    if (!program.Running()) {
      throw std::runtime_error("the program ended before row " + std::to_string(row) + " " + what);
    }
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("row " + std::to_string(row) + " never " + what + "; it reads \"" +
                               program.Row(row) + "\"");
    }
    std::this_thread::sleep_for(20ms);
  }
}

const std::vector<PlannedTrack> kOneTrack = {{"01 Intro", 2 * kOutputRate}};
const std::vector<PlannedTrack> kTwoTracks = {{"01 Intro", 2 * kOutputRate}, {"02 Outro", 3 * kOutputRate}};

void WriteWavFiles(const fs::path& folder, const std::vector<PlannedTrack>& tracks) {
  for (const PlannedTrack& track : tracks) {
    WriteBytes(folder / (track.base_name + ".wav"), WavHeader(track.size));
  }
}

std::vector<std::string> WavArguments(const fs::path& folder, const std::vector<PlannedTrack>& tracks) {
  std::vector<std::string> arguments;
  for (const PlannedTrack& track : tracks) {
    arguments.push_back((folder / (track.base_name + ".wav")).string());
  }
  return arguments;
}

// Rows 1 and 2 alone: the header loop prints nothing before it is done.
const std::vector<std::string> kStartScreen = Screen({{1, kBanner}, {2, kRule}});
// The refusal of an empty file, after Yes to a failed open.
const std::vector<std::string> kRefusedScreen =
    Screen({{1, kBanner},
            {2, kRule},
            {3, "Eingabedatei ist keine Standard-Wave-Datei !"},
            {4, "Es sind Fehler beim Lesen der Wave-Datei aufgetreten !"},
            {25, kPrompt}});

// Every file is looked up in the first item's folder. A file that is not
// there is error 53 before anything is made; after Yes the open for reading
// and writing leaves an empty file of that name, which is then refused.
TEST(FaultMatrixE2e, WavFileNotInTheFirstItemsFolder) {
  const struct {
    const char* name;
    bool second_folder;  // else the only file is missing outright
    bool yes;
  } cases[] = {
      // Missing outright and answered No: program_e2e_test.
      {"missing, Yes", false, true},
      {"dropped from a second folder, No", true, false},
      {"dropped from a second folder, Yes", true, true},
  };
  for (const auto& c : cases) {
    ForCase(c.name, [&] {
      ProgramUnderTest program;
      const fs::path first = program.folder();
      const fs::path second = first.parent_path() / "second";
      std::vector<std::string> arguments;
      std::vector<std::string> files_before;
      if (c.second_folder) {
        fs::create_directory(second);
        WriteWavFiles(first, {kTwoTracks[0]});
        WriteWavFiles(second, {kTwoTracks[1]});
        arguments = {(first / "01 Intro.wav").string(), (second / "02 Outro.wav").string()};
        files_before = {"01 Intro.wav"};
      } else {
        arguments = {(first / "01 Intro.wav").string()};
      }
      const std::string looked_up = c.second_folder ? "02 Outro.wav" : "01 Intro.wav";

      program.StartAndWaitForWindow(arguments);
      const DialogView box = program.WaitForDialog("Unhandled Error #53");
      EXPECT_EQ(box.lines, (std::vector<std::string>{"File not found", "Continue?"}));
      EXPECT_EQ(Trimmed(program.ScreenRowsBehindDialog()), kStartScreen);
      program.AnswerDialog(c.yes);

      if (c.yes) {
        program.WaitForRow(25, kPrompt);
        EXPECT_EQ(Trimmed(program.ScreenRows()), kRefusedScreen);
        ExpectEndAtPrompt(program);
        std::vector<std::string> made = files_before;
        made.push_back(looked_up);
        EXPECT_EQ(Sorted(program.FilesMade()), Sorted(made));
        EXPECT_EQ(fs::file_size(first / looked_up), 0u);
      } else {
        ExpectEndWithoutPrompt(program);
        EXPECT_EQ(Sorted(program.FilesMade()), files_before);
      }
      if (c.second_folder) {
        EXPECT_EQ(ReadBytes(first / "01 Intro.wav"), WavHeader(kTwoTracks[0].size));
        EXPECT_EQ(SortedNames(second), std::vector<std::string>{"02 Outro.wav"});
        EXPECT_EQ(ReadBytes(second / "02 Outro.wav"), WavHeader(kTwoTracks[1].size));
      }
    });
  }
}

// A first item in a folder that does not exist: its WAV file's opens fail
// with 76 before any image is tried, and the read of a file never opened is
// 52. With no accepted file in the list, the image's open is the one that
// fails, and after Yes every write to the image is 52 and the run goes on
// to its normal end. No folder and no file is made anywhere.
TEST(FaultMatrixE2e, FirstItemsFolderMissing) {
  const std::vector<std::string> kEmptyRunScreen = [] {
    auto rows = WaitingRows({});
    rows.emplace_back(17, "Konvertieren beendet.");
    rows.emplace_back(18, "Die Datei TORNAVEX.reu kann nun mit TORNAVEX v02 abgespielt werden.");
    rows.emplace_back(25, kPrompt);
    rows.emplace_back(1, kBanner);
    rows.emplace_back(2, kRule);
    return Screen(rows);
  }();
  const struct {
    const char* name;
    const char* item;
    std::vector<std::pair<int, std::string>> boxes;  // error number and text, in order
    bool yes;
    std::vector<std::string> final_screen;  // after Yes to every box
  } cases[] = {
      {"WAV file, No", "01 Intro.wav", {{76, "Path not found"}}, false, {}},
      {"WAV file, Yes",
       "01 Intro.wav",
       {{76, "Path not found"}, {76, "Path not found"}, {52, "Bad file name or number"}},
       true,
       kRefusedScreen},
      {"no WAV file, Yes",
       "notes.txt",
       {{76, "Path not found"},
        {52, "Bad file name or number"},
        {52, "Bad file name or number"},
        {52, "Bad file name or number"}},
       true,
       kEmptyRunScreen},
  };
  for (const auto& c : cases) {
    ForCase(c.name, [&] {
      ProgramUnderTest program;
      const fs::path missing = program.folder() / "missing";
      program.StartAndWaitForWindow({(missing / c.item).string()});
      for (const auto& [number, text] : c.boxes) AnswerBox(program, number, text, c.yes);
      if (c.yes) {
        program.WaitForRow(25, kPrompt);
        EXPECT_EQ(Trimmed(program.ScreenRows()), c.final_screen);
        ExpectEndAtPrompt(program);
      } else {
        ExpectEndWithoutPrompt(program);
      }
      EXPECT_FALSE(fs::exists(missing));
      EXPECT_TRUE(program.FilesMade().empty());
    });
  }
}

// As an unprivileged user the image cannot be made in a folder that user
// may not write (70 at the open), nor written over when an older image
// there is read-only (the open falls back to reading, and the zero fill is
// 75). Either way nothing on disk changes.
TEST(FaultMatrixE2e, ImageTheUserMayNotWrite) {
  if (const std::string why = WhyNotAsNobody(); !why.empty()) GTEST_SKIP() << why;
  const struct {
    const char* name;
    bool older_image;
    int error;
    const char* text;
  } cases[] = {
      {"folder read-only", false, 70, "Permission denied"},
      {"older image read-only", true, 75, "Path/File access error"},
  };
  for (const auto& c : cases) {
    ForCase(c.name, [&] {
      ProgramUnderTest program;
      program.RunAsNobody();
      const fs::path folder = program.folder();  // root's, open to read for others
      WriteWavFiles(folder, kOneTrack);
      const Bytes older(kImageBytes, kOlderImageByte);
      if (c.older_image) WriteBytes(folder / kImageName, older);

      program.StartAndWaitForWindow(WavArguments(folder, kOneTrack));
      const DialogView box = program.WaitForDialog("Unhandled Error #" + std::to_string(c.error));
      EXPECT_EQ(box.lines, (std::vector<std::string>{c.text, "Continue?"}));
      // The box comes right after the track list.
      auto rows = TrackListRows(kOneTrack);
      rows.emplace_back(1, kBanner);
      rows.emplace_back(2, kRule);
      EXPECT_EQ(Trimmed(program.ScreenRowsBehindDialog()), Screen(rows));
      program.AnswerDialog(false);
      ExpectEndWithoutPrompt(program);

      if (c.older_image) {
        EXPECT_EQ(testing::FirstDifference(ReadBytes(folder / kImageName), older), "");
        EXPECT_EQ(Sorted(program.FilesMade()), Sorted({"01 Intro.wav", kImageName}));
      } else {
        EXPECT_EQ(program.FilesMade(), std::vector<std::string>{"01 Intro.wav"});
      }
      EXPECT_EQ(ReadBytes(folder / "01 Intro.wav"), WavHeader(kOneTrack[0].size));
    });
  }
}

// A disk too small for the image's zero fill: the fill writes what fits and
// fails with 75. After No the image is as far as the fill got; after Yes the
// directory is written over its start and the run goes on to the wait.
TEST(FaultMatrixE2e, FullDiskWhileTheImageIsWritten) {
  for (bool yes : {false, true}) {
    testing::TmpfsMount disk(1024 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "needs a 1 MiB tmpfs for the full disk: " << disk.failure();
    ForCase(yes ? "Yes" : "No", [&] {
      ProgramUnderTest program;
      WriteWavFiles(disk.path(), kOneTrack);

      program.StartAndWaitForWindow(WavArguments(disk.path(), kOneTrack));
      AnswerBox(program, 75, "Path/File access error", yes);
      if (yes) {
        // The instructions stand under the track list: the wait has begun.
        auto rows = WaitingRows(kOneTrack);
        rows.emplace_back(1, kBanner);
        rows.emplace_back(2, kRule);
        program.WaitForRow(15, testing::kResamplingInstructions.back());
        EXPECT_EQ(Trimmed(program.ScreenRows()), Screen(rows));
        program.CloseWindow();
      }
      ExpectEndWithoutPrompt(program);

      EXPECT_EQ(SortedNames(disk.path()), Sorted({"01 Intro.wav", kImageName}));
      EXPECT_EQ(ReadBytes(disk.path() / "01 Intro.wav"), WavHeader(kOneTrack[0].size));
      const Bytes image = ReadBytes(disk.path() / kImageName);
      EXPECT_GT(image.size(), 0u);
      EXPECT_LT(image.size(), kImageBytes);
      Bytes expected = yes ? ExpectedDirectory(kOneTrack) : Bytes{};
      expected.resize(image.size(), 0);
      EXPECT_EQ(testing::FirstDifference(image, expected), "");
      EXPECT_TRUE(program.FilesMade().empty());
    });
  }
}

// A resampled file that the user may not read (mode 000; root would read it
// anyway, so the program runs as "nobody"): its open in the conversion is
// 70. After No the image keeps the tracks finished before it; after Yes
// that track becomes silence and the run ends normally. The file itself is
// left as it was.
TEST(FaultMatrixE2e, ResampledFileTheUserMayNotRead) {
  if (const std::string why = WhyNotAsNobody(); !why.empty()) GTEST_SKIP() << why;
  for (bool yes : {false, true}) {
    ForCase(yes ? "Yes" : "No", [&] {
      ProgramUnderTest program;
      program.RunAsNobody();
      const fs::path folder = program.folder();
      const UserIds nobody = NobodyIds();
      ASSERT_EQ(::chown(folder.c_str(), nobody.uid, nobody.gid), 0);
      WriteWavFiles(folder, kTwoTracks);
      WriteBytes(folder / "01 Intro.raw", Bytes(kTwoTracks[0].size, kRawSilence));
      const Bytes unreadable(kTwoTracks[1].size, 7);
      WriteBytes(folder / "02 Outro.raw", unreadable);
      fs::permissions(folder / "02 Outro.raw", fs::perms::none);

      program.StartAndWaitForWindow(WavArguments(folder, kTwoTracks));
      program.PressKeys("21");
      const DialogView box = program.WaitForDialog("Unhandled Error #70");
      EXPECT_EQ(box.lines, (std::vector<std::string>{"Permission denied", "Continue?"}));
      // Track 1 is done; track 2 has its line but no count yet.
      const auto behind = Trimmed(program.ScreenRowsBehindDialog());
      EXPECT_EQ(behind[20], "");
      EXPECT_EQ(behind[21], "konvertiere Track 1 ...  31276 Bytes konvertiert");
      EXPECT_EQ(behind[22], "konvertiere Track 2 ...");
      EXPECT_EQ(behind[23], "");
      EXPECT_EQ(behind[24], "");
      program.AnswerDialog(yes);

      if (yes) {
        program.WaitForRow(25, kPrompt);
        const auto rows = Trimmed(program.ScreenRows());
        EXPECT_EQ(rows[18], "konvertiere Track 1 ...  31276 Bytes konvertiert");
        EXPECT_EQ(rows[19], "konvertiere Track 2 ...  46914 Bytes konvertiert");
        EXPECT_EQ(rows[20], "");
        EXPECT_EQ(rows[21], "Konvertieren beendet.");
        EXPECT_EQ(rows[22], "Die Datei TORNAVEX.reu kann nun mit TORNAVEX v02 abgespielt werden.");
        EXPECT_EQ(rows[23], "");
        ExpectEndAtPrompt(program);
      } else {
        ExpectEndWithoutPrompt(program);
      }

      EXPECT_EQ(testing::FirstDifference(ReadBytes(folder / kImageName), ExpectedImage(kTwoTracks, yes ? 2 : 1)), "");
      EXPECT_EQ(Sorted(program.FilesMade()),
                Sorted({"01 Intro.wav", "02 Outro.wav", "01 Intro.raw", "02 Outro.raw", kImageName}));
      EXPECT_EQ(ReadBytes(folder / "02 Outro.raw"), unreadable);
      EXPECT_EQ(fs::status(folder / "02 Outro.raw").permissions() & fs::perms::all, fs::perms::none);
    });
  }
}

// An older 16 MiB image in the folder and the window closed at each place
// where the run waits on the user or works for long: once the directory has
// been written, the image's 16 MiB are the new directory, the tracks
// finished so far and zeros, with nothing left of the older image.
TEST(FaultMatrixE2e, ClosingTheWindowLeavesNothingOfAnOlderImage) {
  enum class Phase { kWait, kSidQuestion, kTableQuestion, kConversion };
  // Track 2 is long and its raw file empty, so its conversion looks up the
  // file's length for every byte and takes seconds.
  const std::vector<PlannedTrack> tracks = {{"01 Intro", 2 * kOutputRate}, {"02 Outro", 600 * kOutputRate}};
  const struct {
    const char* name;
    Phase phase;
    std::size_t finished;  // tracks written before the close
  } cases[] = {
      {"wait for the raw files", Phase::kWait, 0},
      {"SID question", Phase::kSidQuestion, 0},
      {"table question", Phase::kTableQuestion, 0},
      {"conversion of track 2", Phase::kConversion, 1},
  };
  for (const auto& c : cases) {
    ForCase(c.name, [&] {
      ProgramUnderTest program;
      const fs::path folder = program.folder();
      WriteWavFiles(folder, tracks);
      WriteBytes(folder / kImageName, Bytes(kImageBytes, kOlderImageByte));
      if (c.phase != Phase::kWait) {
        WriteBytes(folder / "01 Intro.raw", Bytes(tracks[0].size, kRawSilence));
        WriteBytes(folder / "02 Outro.raw", {});
      }

      program.StartAndWaitForWindow(WavArguments(folder, tracks));
      switch (c.phase) {
        case Phase::kWait:
          program.WaitForRow(16, testing::kResamplingInstructions.back());
          break;
        case Phase::kSidQuestion:
          program.WaitForRow(20, "  2  Mahoney fuer SID 8580");
          break;
        case Phase::kTableQuestion:
          program.PressKeys("2");
          program.WaitForRow(23, "  3   64 (von 256) lineare Werte");
          break;
        case Phase::kConversion:
          program.PressKeys("21");
          WaitForRowThat(
              program, 23,
              [](const std::string& row) {
                return row.starts_with("konvertiere Track 2 ...  ") && row.ends_with(" Bytes konvertiert") &&
                       row != "konvertiere Track 2 ...  0 Bytes konvertiert";
              },
              "showed track 2 under way");
          EXPECT_EQ(program.Row(22), "konvertiere Track 1 ...  31276 Bytes konvertiert");
          break;
      }
      program.CloseWindow();
      ExpectEndWithoutPrompt(program);

      EXPECT_EQ(testing::FirstDifference(ReadBytes(folder / kImageName), ExpectedImage(tracks, c.finished)), "");
      std::vector<std::string> files = {"01 Intro.wav", "02 Outro.wav", kImageName};
      if (c.phase != Phase::kWait) files.insert(files.end(), {"01 Intro.raw", "02 Outro.raw"});
      EXPECT_EQ(Sorted(program.FilesMade()), Sorted(files));
      if (c.phase != Phase::kWait) {
        EXPECT_EQ(fs::file_size(folder / "02 Outro.raw"), 0u);
      }
    });
  }
}

}  // namespace
}  // namespace tornavex::e2e
