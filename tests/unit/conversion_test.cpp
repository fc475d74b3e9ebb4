/*
 * Tests the stage that turns each track's resampled raw file into image bytes: ConvertTracks reads
 * every track's file, maps each byte through the table chosen by sid_model and table_variant, and
 * writes the result into the image from write_position on. The fixture lays tracks into a Program
 * and a temp folder, fills the image with kUntouched, opens it on kImageFileNumber and then runs
 * the stage inside the in-memory platform, so screen rows, dialogs and the image can all be
 * checked afterwards. Expected images are built separately from the raw bytes and the table, and
 * SameBytes compares them offset by offset. Error cases queue the host's Yes or No answers to
 * check that a failed open or read becomes silence or ends the run.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "converter/conversion.h"
#include "converter/mahoney_tables.h"
#include "converter/program.h"
#include "platform/run_time_errors.h"
#include "tests/support/in_memory.h"

namespace tornavex {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every byte the conversion must not touch keeps this value.
constexpr std::uint8_t kUntouched = 0xEE;
// Every check compares the whole image, so bytes past the last track must still hold kUntouched.
constexpr std::size_t kImageLength = 65'536;
// Positions are 1-based: ExpectedImage puts the first track byte at index kFirstPosition - 1,
// which is 100.
constexpr std::int64_t kFirstPosition = 101;

// The same seed always gives the same bytes, so a test can rebuild the raw contents it wrote; only
// the low 8 bits of each draw are kept.
Bytes RawSamples(std::size_t length, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(length);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// What the image must hold for a track: the raw bytes through the table, and
// silence (sample 128) past the raw file's end.
Bytes ExpectedTrack(const Bytes& raw, int size, const MahoneyTable& table) {
  Bytes track;
  // Example: a raw file of 3 bytes with size 5 gives table[raw[0]], table[raw[1]], table[raw[2]],
  // then table[128] twice; a size of zero or below gives an empty track.
  for (int n = 0; n < size; ++n) {
    track.push_back(
        table[static_cast<std::size_t>(n) < raw.size() ? raw[static_cast<std::size_t>(n)] : 128]);
  }
  return track;
}

// Images are too long to print whole; report where they part.
::testing::AssertionResult SameBytes(const Bytes& actual, const Bytes& expected) {
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure()
           << "length " << actual.size() << ", expected " << expected.size();
  }
  // std::mismatch reads expected as far as actual goes, which the equal-length check above makes
  // safe to do.
  const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin());
  if (a == actual.end()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "offset " << (a - actual.begin()) << " holds " << int{*a} << ", expected " << int{*e};
}

std::string Trimmed(std::string row) {
  // On an all-blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole row
  // is erased.
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// The label is padded to 24 columns and the count follows. A negative count's minus sign takes the
// blank's column, so -19 gives the padded label followed directly by "-19 Bytes konvertiert".
std::string ProgressRow(int number, std::int64_t count) {
  std::string row = "konvertiere Track " + std::to_string(number) + " ...";
  row.resize(24, ' ');
  return row + (count < 0 ? "" : " ") + std::to_string(count) + " Bytes konvertiert";
}

class ConversionTest : public ::testing::Test {
 protected:
  // A track whose resampled file holds `raw`.
  void AddTrack(int size, const Bytes& raw, const std::string& extension = ".raw") {
    // Track numbers start at 1 and rise with each call, and the base name follows the number, so
    // the third track is named "03 Song".
    const int number = ++program.track_count;
    Track& track = program.track(number);
    track.base_name = "0" + std::to_string(number) + " Song";
    track.size = size;
    track.resampled_extension = extension;
    folder.Write(track.base_name + extension, raw);
  }

  // Runs the stage with the image open on its number, as the main procedure
  // leaves it; `before` prints what stands on the screen ahead of it.
  testing::RunResult Convert(const std::string& sid_model, const std::string& table_variant,
                             const std::function<void(TextScreenPlatform&)>& before = nullptr) {
    program.source_folder = folder.ConverterFolder();
    program.sid_model = sid_model;
    program.table_variant = table_variant;
    program.write_position = first_position;
    // The image is rewritten as all kUntouched on each call, so every Convert starts from the same
    // image.
    folder.Write(kImageFileName, Bytes(kImageLength, kUntouched));
    return memory.Run([&](TextScreenPlatform& io) {
      if (before) before(io);
      io.OpenFile(kImageFileNumber, program.source_folder + kImageFileName, OpenMode::kReadWrite);
      ConvertTracks(program);
    });
  }

  // The untouched image with the given tracks laid in from first_position.
  Bytes ExpectedImage(const std::vector<Bytes>& tracks) const {
    Bytes image(kImageLength, kUntouched);
    // Each copy returns the end of the track just laid, so the next track starts right after it
    // with no gap.
    auto at = image.begin() + (first_position - 1);
    for (const Bytes& track : tracks) at = std::copy(track.begin(), track.end(), at);
    return image;
  }

  Bytes Image() const { return folder.Read(kImageFileName); }

  testing::TempFolder folder;
  testing::InMemoryPlatform memory;
  Program program{memory.platform};
  std::int64_t first_position = kFirstPosition;
};

void ExpectNormalEnd(const testing::RunResult& result) {
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_FALSE(result.prompt_shown);
  EXPECT_FALSE(result.timed_out);
}

TEST_F(ConversionTest, NoTracksPrintsOneEmptyLineOnly) {
  const auto result = Convert("", "", [](TextScreenPlatform& io) { io.PrintLine("before"); });
  ExpectNormalEnd(result);
  EXPECT_EQ(memory.TrimmedRow(1), "before");
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(memory.TrimmedRow(row), "") << row;
  // Row 1 holds "before" and row 2 the stage's one empty line, leaving the cursor on row 3.
  EXPECT_EQ(memory.platform.screen().cursor_row(), 3);
  // With no tracks nothing is written, so write_position stays where Convert set it.
  EXPECT_EQ(program.write_position, kFirstPosition);
  EXPECT_TRUE(SameBytes(Image(), ExpectedImage({})));
}

struct SizeCase {
  const char* name;
  int size;
  std::size_t raw_length;
};

// Each SizeCase runs the whole fixture once: size is the track's declared size, raw_length the
// length of its file on disk.
class TrackSizeTest : public ConversionTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(TrackSizeTest, TrackIsRawBytesThroughTableCutToSize) {
  const SizeCase& c = GetParam();
  const Bytes raw = RawSamples(c.raw_length, 7);
  AddTrack(c.size, raw);
  ExpectNormalEnd(Convert("1", "2"));

  EXPECT_EQ(memory.TrimmedRow(1), "");
  // Row 1 is the stage's empty line; the track line comes on row 2, and the cursor ends on row 3.
  EXPECT_EQ(memory.TrimmedRow(2), ProgressRow(1, c.size));
  EXPECT_EQ(memory.TrimmedRow(3), "");
  EXPECT_EQ(memory.platform.screen().cursor_row(), 3);
  // write_position advances by exactly the size, whatever the raw file's length.
  EXPECT_EQ(program.write_position, kFirstPosition + c.size);
  EXPECT_TRUE(
      SameBytes(Image(), ExpectedImage({ExpectedTrack(raw, c.size, *MahoneyTableFor("1", "2"))})));
  EXPECT_EQ(folder.Read(program.track(1).base_name + ".raw"), raw) << "the raw file is only read";
}

// The sizes sit around block edges: the ProgressTest counts show 10,000-byte blocks, so 30,000
// ends on a block end, 25,000 cuts the third block to 5,000, and a 20,000-byte file ends exactly
// where that third block starts.
INSTANTIATE_TEST_SUITE_P(Sizes, TrackSizeTest,
                         ::testing::Values(SizeCase{"SizeZeroWritesNothing", 0, 5'000},
                                           SizeCase{"MultipleOfBlockSize", 30'000, 30'000},
                                           SizeCase{"PartOfLastBlockCutAway", 25'000, 25'000},
                                           SizeCase{"FileEndsAtBlockEnd", 25'000, 20'000},
                                           SizeCase{"FileOneByteShort", 25'000, 24'999},
                                           SizeCase{"FileLongerThanSize", 25'000, 31'234},
                                           SizeCase{"FileEndsInsideFirstBlock", 25'000, 3},
                                           SizeCase{"SingleByte", 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SilenceCase {
  const char* sid_model;
  const char* table_variant;
  std::uint8_t entry_128;
};

class EmptyFileTest : public ConversionTest, public ::testing::WithParamInterface<SilenceCase> {};

TEST_P(EmptyFileTest, EveryByteIsTheTablesSilence) {
  const SilenceCase& c = GetParam();
  // An empty raw file makes every byte of the track the table's entry for sample 128.
  AddTrack(12'345, {});
  ExpectNormalEnd(Convert(c.sid_model, c.table_variant));
  EXPECT_TRUE(SameBytes(Image(), ExpectedImage({Bytes(12'345, c.entry_128)})));
  EXPECT_EQ(memory.TrimmedRow(2), ProgressRow(1, 12'345));
}

// One case per sid_model and table_variant pair; entry_128 is what that pair's table holds at
// index 128.
INSTANTIATE_TEST_SUITE_P(AllTables, EmptyFileTest,
                         ::testing::Values(SilenceCase{"1", "1", 0}, SilenceCase{"1", "2", 161},
                                           SilenceCase{"1", "3", 162}, SilenceCase{"2", "1", 55},
                                           SilenceCase{"2", "2", 87}, SilenceCase{"2", "3", 87}));

TEST_F(ConversionTest, FourteenTracksLieBackToBackWithTwoDigitNumbers) {
  first_position = DataStart(kMaxTracks) + 1;
  std::vector<Bytes> expected;
  for (int number = 1; number <= kMaxTracks; ++number) {
    // Sizes run from 1,037 to 1,518. Raw lengths are size - 50 + 9 * number, so tracks 1 to 5 have
    // short files padded with silence and tracks 6 to 14 have longer files cut to size.
    const int size = 1'000 + 37 * number;
    const Bytes raw = RawSamples(static_cast<std::size_t>(size - 50 + 9 * number), number);
    // The extension found by the wait decides; a file beside it is not read.
    const std::string extension = number % 2 ? ".aiff" : ".raw";
    AddTrack(size, raw, extension);
    // A decoy file with the other extension, filled from another seed; it would change the image
    // if the stage read it.
    folder.Write(program.track(number).base_name + (number % 2 ? ".raw" : ".aiff"),
                 RawSamples(size, 99));
    expected.push_back(ExpectedTrack(raw, size, *MahoneyTableFor("2", "3")));
  }
  ExpectNormalEnd(Convert("2", "3"));

  EXPECT_EQ(memory.TrimmedRow(1), "");
  for (int number = 1; number <= kMaxTracks; ++number) {
    EXPECT_EQ(memory.TrimmedRow(number + 1), ProgressRow(number, 1'000 + 37 * number));
  }
  // Tracks 10 to 14: "..." in columns 22 to 24, the count's blank in 25.
  EXPECT_EQ(memory.Row(11).substr(0, 31), "konvertiere Track 10 ... 1370 B");
  // The sum of the sizes: 14 * 1,000 plus 37 * (1 + 2 + ... + 14), and that sum is 105.
  EXPECT_EQ(program.write_position, first_position + 14'000 + 37 * 105);
  EXPECT_TRUE(SameBytes(Image(), ExpectedImage(expected)));
}

TEST_F(ConversionTest, TrackLineOnRow24ScrollsAndCountsStandOnRow23) {
  const Bytes first = RawSamples(15'000, 1);
  const Bytes second = RawSamples(800, 2);
  AddTrack(15'000, first);
  AddTrack(800, second);
  ExpectNormalEnd(Convert("1", "1", [](TextScreenPlatform& io) {
    for (int line = 1; line <= 22; ++line) io.PrintLine("line " + std::to_string(line));
  }));

  // The empty line took row 23; each track line then went in on row 24.
  EXPECT_EQ(memory.TrimmedRow(1), "line 3");
  EXPECT_EQ(memory.TrimmedRow(20), "line 22");
  EXPECT_EQ(memory.TrimmedRow(21), "");
  EXPECT_EQ(memory.TrimmedRow(22), ProgressRow(1, 15'000));
  EXPECT_EQ(memory.TrimmedRow(23), ProgressRow(2, 800));
  EXPECT_EQ(memory.TrimmedRow(24), "");
  // After the last scroll the cursor stays on the bottom row, 24.
  EXPECT_EQ(memory.platform.screen().cursor_row(), 24);
  const MahoneyTable& table = *MahoneyTableFor("1", "1");
  EXPECT_TRUE(SameBytes(Image(), ExpectedImage({ExpectedTrack(first, 15'000, table),
                                                ExpectedTrack(second, 800, table)})));
}

TEST_F(ConversionTest, RemovedRawFileIsCreatedEmptyAndGivesSilence) {
  AddTrack(700, {});
  const auto raw_path = folder.path() / (program.track(1).base_name + ".raw");
  // Removing the file after AddTrack leaves the track naming a missing file; opening it recreates
  // it empty with no dialog, and the track becomes silence.
  std::filesystem::remove(raw_path);
  ExpectNormalEnd(Convert("2", "1"));
  EXPECT_TRUE(memory.host.dialogs().empty());
  EXPECT_TRUE(SameBytes(Image(), ExpectedImage({Bytes(700, 55)})));
  ASSERT_TRUE(std::filesystem::exists(raw_path));
  EXPECT_EQ(std::filesystem::file_size(raw_path), 0u);
}

// A raw "file" that is a folder cannot be opened: error 70.
class UnopenableRawFileTest : public ConversionTest {
 protected:
  // Track 1's raw name is turned into a folder so its open fails, while track 2 is a normal file
  // that shows whether the run goes on after the dialog.
  void SetUp() override {
    AddTrack(21'000, {});
    std::filesystem::remove(folder.path() / (program.track(1).base_name + ".raw"));
    std::filesystem::create_directory(folder.path() / (program.track(1).base_name + ".raw"));
    second = RawSamples(500, 3);
    AddTrack(500, second);
  }
  Bytes second;
};

TEST_F(UnopenableRawFileTest, YesGivesSilenceNotStaleBufferBytes) {
  // A WAV header read earlier leaves its bytes in the buffer.
  std::fill(program.read_buffer.begin(), program.read_buffer.end(), std::uint8_t{7});
  // With Yes, track 1 still takes its full 21,000 bytes of silence (162 for model 1, variant 3),
  // and track 2 follows right after it.
  memory.host.AnswerDialogs({true});
  ExpectNormalEnd(Convert("1", "3"));

  const auto dialogs = memory.host.dialogs();
  ASSERT_EQ(dialogs.size(), 1u) << "one dialog for the open, none for its reads";
  EXPECT_EQ(dialogs[0].error_number, kPermissionDenied);
  EXPECT_EQ(memory.TrimmedRow(2), ProgressRow(1, 21'000));
  EXPECT_EQ(memory.TrimmedRow(3), ProgressRow(2, 500));
  EXPECT_TRUE(SameBytes(
      Image(),
      ExpectedImage({Bytes(21'000, 162), ExpectedTrack(second, 500, *MahoneyTableFor("1", "3"))})));
}

TEST_F(UnopenableRawFileTest, NoEndsTheRunWithTheTrackUnwritten) {
  // With No the run ends with exit code 0 and no prompt; track 1's line keeps no count and the
  // image stays untouched.
  memory.host.AnswerDialogs({false});
  const auto result = Convert("1", "3");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_FALSE(result.prompt_shown);
  EXPECT_EQ(memory.TrimmedRow(2), "konvertiere Track 1 ...");
  EXPECT_TRUE(SameBytes(Image(), ExpectedImage({})));
}

// Answers Yes and notes the first track's row each time the error dialog
// shows: the one moment inside a block at which the screen can be looked at.
class RowRecordingHost : public Host {
 public:
  // Records the error and what row 2 shows while the dialog is up; returning true lets the
  // conversion go on with the next block.
  bool AskContinue(int error_number, std::string_view) override {
    errors.push_back(error_number);
    rows.push_back(Trimmed(platform->screen().RowText(2)));
    return true;
  }
  void ShowOutOfMemory() override {}

  // Set after the platform is built, since the platform is constructed with this host.
  const TextScreenPlatform* platform = nullptr;
  std::vector<int> errors;
  std::vector<std::string> rows;
};

// A raw file that opens but fails every read: every block raises one dialog while
// its count stands on the row, and the block then becomes silence.
TEST(ProgressTest, EveryBlockShowsItsCountAndAFailedReadGivesSilence) {
  struct Case {
    int size;
    std::vector<std::int64_t> counts;
  };
  // One dialog per block, size / 10,000 + 1 in integer division, each showing the bytes done
  // before that block; so even size 0 makes one read, and 30,000 makes four, the last of them
  // empty.
  const Case cases[] = {
      {0, {0}},
      {9'999, {0}},
      {10'000, {0, 10'000}},
      {25'000, {0, 10'000, 20'000}},
      {30'000, {0, 10'000, 20'000, 30'000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    testing::TempFolder folder;
    // This process's memory opens as a regular file, and every read at the
    // low offsets that the system never maps fails.
    std::filesystem::create_symlink("/proc/self/mem", folder.path() / "Song.raw");
    RowRecordingHost host;
    TextScreenPlatform platform(host, "");
    host.platform = &platform;
    Program program(platform);
    program.track_count = 1;
    program.track(1).base_name = "Song";
    program.track(1).resampled_extension = ".raw";
    program.track(1).size = c.size;
    program.source_folder = folder.ConverterFolder();
    program.sid_model = "2";
    program.table_variant = "1";
    // Position 1 puts the track at the start of the image, which the read-write open created, so
    // the image holds only the track.
    program.write_position = 1;
    const int exit_code = platform.Run([&](TextScreenPlatform& io) {
      io.OpenFile(kImageFileNumber, program.source_folder + kImageFileName, OpenMode::kReadWrite);
      ConvertTracks(program);
    });
    EXPECT_EQ(exit_code, 0);

    std::vector<std::string> expected_rows;
    for (std::int64_t count : c.counts) expected_rows.push_back(ProgressRow(1, count));
    EXPECT_EQ(host.rows, expected_rows);
    EXPECT_EQ(host.errors, std::vector<int>(c.counts.size(), kPathFileAccessError));
    // After the last block the row shows the final count, the full size.
    EXPECT_EQ(Trimmed(platform.screen().RowText(2)), ProgressRow(1, c.size));
    // Every failed block becomes silence, 55 for model 2 and variant 1, as in EmptyFileTest.
    EXPECT_TRUE(
        SameBytes(folder.Read(kImageFileName), Bytes(static_cast<std::size_t>(c.size), 55)));
  }
}

TEST_F(ConversionTest, NegativeSizeWritesNothingAndKeepsWritePosition) {
  const Bytes raw = RawSamples(300, 4);
  // A negative size prints its count but writes nothing, so track 2 starts at kFirstPosition and
  // the first track's raw bytes never reach the image.
  AddTrack(-19, RawSamples(100, 5));
  AddTrack(300, raw);
  ExpectNormalEnd(Convert("2", "2"));
  EXPECT_EQ(memory.TrimmedRow(2), ProgressRow(1, -19));
  EXPECT_EQ(memory.TrimmedRow(3), ProgressRow(2, 300));
  EXPECT_EQ(program.write_position, kFirstPosition + 300);
  EXPECT_TRUE(
      SameBytes(Image(), ExpectedImage({ExpectedTrack(raw, 300, *MahoneyTableFor("2", "2"))})));
}

TEST_F(ConversionTest, TableIsLoadedBeforeTheFirstTrack) {
  // Filling working_table with other bytes first shows whether the stage loads the chosen table
  // itself before the first track.
  program.working_table.fill(3);
  AddTrack(10, {});
  ExpectNormalEnd(Convert("1", "2"));
  EXPECT_EQ(program.working_table, *MahoneyTableFor("1", "2"));
  EXPECT_TRUE(SameBytes(Image(), ExpectedImage({Bytes(10, 161)})));
}

}  // namespace
}  // namespace tornavex
