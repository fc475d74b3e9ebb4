// The whole run on the in-memory platform: dropped WAV files to the
// finished image, with the raw files and both answers ready beforehand.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "converter/mahoney_tables.h"
#include "converter/main_procedure.h"
#include "converter/program.h"
#include "tests/support/expected.h"
#include "tests/support/in_memory.h"
#include "tests/support/wav_fixture.h"

namespace tornavex {
namespace {

using testing::BigEndian24;
using testing::Bytes;
using testing::CanonicalWavHeader;
using testing::InMemoryPlatform;
using testing::kPrompt;
using testing::TempFolder;

// Only trailing spaces are stripped, so leading indentation such as the 60-column offset in rows 3
// and 4 survives for comparison.
std::string Trim(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The program is built on the screen that the run hands in, so rows, keys and dialogs checked
// afterwards belong to this same `run`.
testing::RunResult RunConverter(InMemoryPlatform& run) {
  return run.Run([](TextScreenPlatform& io) {
    Program program(io);
    RunMainProcedure(program);
  });
}

TEST(WholeRunTest, NoArgumentsShowsUsageAndEndsThroughPrompt) {
  TempFolder folder;
  const auto before = std::filesystem::current_path();
  // The converter runs with the empty temporary folder as its working directory, and the old
  // directory is restored straight after, so later tests don't start inside this folder.
  std::filesystem::current_path(folder.path());
  InMemoryPlatform run("");
  const auto result = RunConverter(run);
  std::filesystem::current_path(before);

  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(result.prompt_shown);
  EXPECT_EQ(run.TrimmedRow(1), testing::kBanner);
  EXPECT_EQ(testing::kBanner.size(), 59u);
  EXPECT_EQ(run.TrimmedRow(2), testing::kRule);
  EXPECT_EQ(run.TrimmedRow(3), testing::kUsageLines[0]);
  EXPECT_EQ(run.TrimmedRow(4), testing::kUsageLines[1]);
  for (int row = 5; row <= 24; ++row) EXPECT_EQ(run.TrimmedRow(row), "") << row;
  EXPECT_EQ(run.TrimmedRow(25), kPrompt);
  // An empty folder shows the usage path wrote no image and no other file.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(WholeRunTest, TwoTracksFromDropToFinishedImage) {
  TempFolder folder;
  // 2 s of 8-bit mono at the output rate, and 1 s of 16-bit stereo at 44.1 kHz.
  folder.Write("01 Intro.wav", CanonicalWavHeader(1, 15638, 8, 31276));
  // 16-bit stereo takes 4 bytes per frame, so 176400 bytes is one second: 15638 bytes at the
  // output rate.
  folder.Write("02 Outro.wav", CanonicalWavHeader(2, 44100, 16, 176400));
  Bytes intro(31276);
  // The value is truncated to 8 bits, for example i = 37 gives 259, stored as 3; since 7 is odd,
  // every 256 consecutive bytes hold each value once.
  for (std::size_t i = 0; i < intro.size(); ++i) intro[i] = static_cast<std::uint8_t>(i * 7);
  // The outro has 10000 bytes against its 15638-byte track, so the expected image must pad 5638
  // bytes.
  const Bytes outro(10'000, 200);  // shorter than its track: the rest is silence
  folder.Write("01 Intro.raw", intro);
  folder.Write("02 Outro.aiff", outro);

  const std::string dir = folder.ConverterFolder();
  InMemoryPlatform run(dir + "01 Intro.wav " + dir + "02 Outro.wav");
  // The 2 and 1 here are the same answers that TableFor receives below.
  run.PressKeys("x21");  // typed early: they wait in the queue for the questions
  const auto result = RunConverter(run);
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(result.prompt_shown);

  const Bytes image = folder.Read("TORNAVEX.reu");
  ASSERT_EQ(image.size(), static_cast<std::size_t>(kImageSize));
  // Directory entries are 16 bytes apart, starting at offset 16. Each entry has a 24-bit start at
  // offset 10 and a 24-bit length at offset 13.
  const std::int64_t data_start = DataStart(2);
  EXPECT_EQ(std::string(image.begin(), image.begin() + 15), "TORNAVEX02REUFS");
  EXPECT_EQ(image[15], 3);
  EXPECT_EQ(BigEndian24(image, 16 + 10), data_start);
  EXPECT_EQ(BigEndian24(image, 16 + 13), 31276);
  // Track 2 starts where track 1's 31276 bytes end, so data is packed with no gap.
  EXPECT_EQ(BigEndian24(image, 32 + 10), data_start + 31276);
  EXPECT_EQ(BigEndian24(image, 32 + 13), 15638);

  const MahoneyTable& table = testing::TableFor("2", "1");
  // An empty string from FirstDifference means the image matches the expected one byte for byte.
  EXPECT_EQ(testing::FirstDifference(image, testing::ExpectedImage({{"Intro", 31276, testing::Converted(intro, 31276, table)},
                                                                    {"Outro", 15638, testing::Converted(outro, 15638, table)}})),
            "");

  // The print area has scrolled: the track list is gone, the questions and
  // the progress rows stand below the last instruction.
  EXPECT_EQ(run.TrimmedRow(8), "Das Programm wird fortgesetzt, sobald die aiff-/raw-Datei(en) vorliegen.");
  EXPECT_EQ(run.TrimmedRow(10), "Fuer welchen SID sollen die Tracks im Mahoney-Format konvertiert werden ?");
  EXPECT_EQ(run.TrimmedRow(14), "Welche Mahoney-Tabelle soll verwendet werden ?");
  EXPECT_EQ(run.TrimmedRow(17), "  3   64 (von 256) lineare Werte");
  EXPECT_EQ(run.TrimmedRow(18), "");
  EXPECT_EQ(run.TrimmedRow(25), kPrompt);
  // The print area scrolled: the closing lines stand on rows 22 and 23.
  EXPECT_EQ(run.TrimmedRow(21), "");
  EXPECT_EQ(run.TrimmedRow(22), "Konvertieren beendet.");
  EXPECT_EQ(run.TrimmedRow(23), "Die Datei TORNAVEX.reu kann nun mit TORNAVEX v02 abgespielt werden.");
  // Progress rows appear in track order, directly above the closing lines.
  EXPECT_EQ(run.TrimmedRow(20), "konvertiere Track 2 ...  15638 Bytes konvertiert");
  EXPECT_EQ(run.TrimmedRow(19), "konvertiere Track 1 ...  31276 Bytes konvertiert");
  EXPECT_TRUE(run.host.dialogs().empty());
}

TEST(WholeRunTest, NoAcceptedItemRunsThroughEveryPhaseWithoutQuestions) {
  TempFolder folder;
  // No .raw or .aiff file is written beside A.WAV. The run must still finish, without questions,
  // and write an image with an empty layout.
  folder.Write("A.WAV", CanonicalWavHeader(1, 15638, 8, 100));
  InMemoryPlatform run(folder.ConverterFolder() + "A.WAV");
  const auto result = RunConverter(run);
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(result.prompt_shown);

  const Bytes image = folder.Read("TORNAVEX.reu");
  ASSERT_EQ(image.size(), static_cast<std::size_t>(kImageSize));
  EXPECT_EQ(testing::FirstDifference(image, testing::ExpectedImage({})), "");

  // The total column starts at column 60; with nothing accepted it shows 0 bytes.
  EXPECT_EQ(Trim(run.Row(3)), std::string(60, ' ') + "---------");
  EXPECT_EQ(Trim(run.Row(4)), std::string(60, ' ') + "        0 Bytes");
  EXPECT_EQ(run.TrimmedRow(14), "Das Programm wird fortgesetzt, sobald die aiff-/raw-Datei(en) vorliegen.");
  // The conversion's own empty line and the closing empty line: two blank rows.
  EXPECT_EQ(run.TrimmedRow(15), "");
  EXPECT_EQ(run.TrimmedRow(16), "");
  EXPECT_EQ(run.TrimmedRow(17), "Konvertieren beendet.");
  EXPECT_EQ(run.TrimmedRow(18), "Die Datei TORNAVEX.reu kann nun mit TORNAVEX v02 abgespielt werden.");
  for (int row = 19; row <= 24; ++row) EXPECT_EQ(run.TrimmedRow(row), "") << row;
}

TEST(WholeRunTest, RefusedSelectionLeavesOlderImageUntouched) {
  TempFolder folder;
  const Bytes older(1000, 0x5A);
  folder.Write("TORNAVEX.reu", older);
  // At 176400 bytes per second, this file lasts 1073 s. At the output rate that is 1073 × 15638 =
  // 16,779,574 bytes, more than the 16,777,216 a 24-bit length field can hold.
  folder.Write("long.wav", CanonicalWavHeader(2, 44100, 16, 44100 * 4 * 1073));
  InMemoryPlatform run(folder.ConverterFolder() + "long.wav");
  const auto result = RunConverter(run);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(result.prompt_shown);
  EXPECT_EQ(run.TrimmedRow(3), "Gewaehlte wav-Datei(en) sind zu lang, Konvertierung nicht moeglich.");
  EXPECT_EQ(run.TrimmedRow(4), "Bitte weniger bzw. kuerzere wav-Datei(en) waehlen.");
  EXPECT_EQ(run.TrimmedRow(5), "");
  // Byte-for-byte equality with the 1000-byte file shows the refusal wrote nothing to the image.
  EXPECT_EQ(folder.Read("TORNAVEX.reu"), older);
}

}  // namespace
}  // namespace tornavex
