/*
 * Tests the writing of the image directory and the builder behind it. Each fixture test fills the
 * front of `program_.tracks` and runs `WriteImageDirectory` on the in-memory platform, which
 * writes into a temp folder. It then reads the image file back and compares it with golden bytes,
 * with zeros after the directory, and with the chaining of track addresses. The error tests answer
 * every error dialog with Yes and compare the error numbers shown, in order. The record tests at
 * the end call `PutAddress`, `MakeTrackInfoEntry` and `BuildDirectory` directly, without writing
 * any file.
 */
#include "converter/image_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "converter/program.h"
#include "tests/support/in_memory.h"

namespace tornavex {
namespace {

using testing::InMemoryPlatform;
using testing::TempFolder;
using testing::TmpfsMount;
using Bytes = std::vector<std::uint8_t>;

// Each whitespace-separated token is read as base-16 and becomes one byte, so "01 08 F6" gives {1,
// 8, 246}.
Bytes Hex(const std::string& text) {
  Bytes bytes;
  std::istringstream in(text);
  std::string pair;
  while (in >> pair) bytes.push_back(static_cast<std::uint8_t>(std::stoi(pair, nullptr, 16)));
  return bytes;
}

// The worked example: "Intro" of 30,000 bytes and "Outro" of 12,345 bytes.
const Bytes kWorkedExampleDirectory = Hex(
    "54 4F 52 4E 41 56 45 58 30 32 52 45 55 46 53 03 "  // TORNAVEX02REUFS, 3 entries
    "54 52 41 43 4B 20 30 31 20 20 00 00 80 00 75 30 "  // TRACK 01, 0x80, 30,000
    "54 52 41 43 4B 20 30 32 20 20 00 75 B0 00 30 39 "  // TRACK 02, 0x75B0, 12,345
    "54 52 41 43 4B 49 4E 46 4F 53 00 00 40 00 00 40 "  // TRACKINFOS, 0x40, 64
    "49 0E 14 12 0F 20 20 20 20 20 20 20 20 20 20 20 "  // Intro
    "20 20 20 20 20 20 20 20 20 20 20 20 20 01 08 F6 "
    "4F 15 14 12 0F 20 20 20 20 20 20 20 20 20 20 20 "  // Outro
    "20 20 20 20 20 20 20 20 20 20 20 20 20 01 08 F6");

const Bytes kEmptyDirectory = Hex(
    "54 4F 52 4E 41 56 45 58 30 32 52 45 55 46 53 01 "
    "54 52 41 43 4B 49 4E 46 4F 53 00 00 20 00 00 00");

// What the directory holds of a track: its title and the bytes it takes.
struct TitleAndSize {
  std::string title;
  std::int32_t size;
};

// Titles are padded with spaces to `kTitleLength`, as the directory stores them, so tracks built
// here compare equal to those read back. Sizes are copied unchanged, including 0.
std::vector<Track> MakeTracks(const std::vector<TitleAndSize>& titles_and_sizes) {
  std::vector<Track> tracks;
  for (const TitleAndSize& title_and_size : titles_and_sizes) {
    Track track;
    track.title = title_and_size.title;
    track.title.resize(kTitleLength, ' ');
    track.size = title_and_size.size;
    tracks.push_back(track);
  }
  return tracks;
}

// Reads a three-byte big-endian value. For example, 00 75 B0 gives 0x75B0 = 30,128, which is 0x80
// + 30,000: the start of "Outro" in the worked example.
std::int64_t AddressAt(const Bytes& image, std::size_t offset) {
  return (std::int64_t{image[offset]} << 16) | (std::int64_t{image[offset + 1]} << 8) | image[offset + 2];
}

// Every image must chain its tracks: each starts where the one before ends,
// the first at DataStart, and none runs past the image.
void ExpectTracksChained(const Bytes& image) {
  // Byte 15 of the header counts the directory entries, including the TRACKINFOS entry. That is
  // why one is subtracted to get the track count: 3 in the worked example gives 2 tracks.
  ASSERT_GE(image.size(), 16u);
  const int count = image[15] - 1;
  ASSERT_GE(image.size(), static_cast<std::size_t>(DataStart(count)));
  std::int64_t expected_start = DataStart(count);
  for (int number = 1; number <= count; ++number) {
    // Track n's 16-byte entry sits at 16 * n. Its start address is at +10 and its size at +13.
    const std::size_t entry = 16 * static_cast<std::size_t>(number);
    EXPECT_EQ(AddressAt(image, entry + 10), expected_start) << "track " << number;
    // The next expected start comes from the entry actually read, so one wrong entry fails once
    // rather than shifting every later check.
    expected_start = AddressAt(image, entry + 10) + AddressAt(image, entry + 13);
  }
  EXPECT_LE(expected_start, kImageSize);
}

// Returns true when every byte from `offset` to the end is zero; an offset equal to the size
// checks nothing and is true.
bool ZeroFrom(const Bytes& image, std::size_t offset) {
  return std::all_of(image.begin() + static_cast<std::ptrdiff_t>(offset), image.end(),
                     [](std::uint8_t byte) { return byte == 0; });
}

// Lists the error number of each dialog the host showed, in the order shown.
std::vector<int> ErrorNumbers(const InMemoryPlatform& run) {
  std::vector<int> numbers;
  for (const auto& dialog : run.host.dialogs()) numbers.push_back(dialog.error_number);
  return numbers;
}

// `program_` is built from `run_.platform`, so `run_` must stay declared before it.
class ImageFileTest : public ::testing::Test {
 protected:
  // Copies into the front of `program_.tracks`; slots past the given count are left as they are,
  // and `track_count` alone says how many are in use.
  void SetTracks(const std::vector<TitleAndSize>& titles_and_sizes, const std::string& folder) {
    const std::vector<Track> tracks = MakeTracks(titles_and_sizes);
    std::copy(tracks.begin(), tracks.end(), program_.tracks.begin());
    program_.track_count = static_cast<int>(tracks.size());
    program_.source_folder = folder;
  }
  void SetTracks(const std::vector<TitleAndSize>& titles_and_sizes) {
    SetTracks(titles_and_sizes, folder_.ConverterFolder());
  }

  // Runs inside `run_.Run` so that dialogs and the exit code of the write are captured.
  testing::RunResult WriteImage() {
    return run_.Run([&](TextScreenPlatform&) { WriteImageDirectory(program_); });
  }

  Bytes Image() const { return folder_.Read(kImageFileName); }

  // The image a fresh run must leave: the directory, then zeros only.
  void ExpectFreshImage(const Bytes& image) {
    // Only the first `track_count` tracks take part in the directory.
    const auto tracks = std::span<const Track>(program_.tracks).first(static_cast<std::size_t>(program_.track_count));
    const Bytes directory = BuildDirectory(tracks);
    ASSERT_EQ(image.size(), static_cast<std::size_t>(kImageSize));
    EXPECT_TRUE(std::equal(directory.begin(), directory.end(), image.begin()));
    EXPECT_TRUE(ZeroFrom(image, directory.size()));
    ExpectTracksChained(image);
    // The write position ends one above `DataStart`: 0x81 for the two-track example, whose
    // directory ends at 0x80.
    EXPECT_EQ(program_.write_position, DataStart(program_.track_count) + 1);
  }

  TempFolder folder_;
  InMemoryPlatform run_;
  Program program_{run_.platform};
};

TEST_F(ImageFileTest, WorkedExampleMatchesGoldenBytes) {
  // `DataStart` for two tracks is 16 header bytes + 3 entries of 16 + 2 info records of 32 = 128
  // (0x80).
  SetTracks({{"Intro", 30'000}, {"Outro", 12'345}});
  const auto result = WriteImage();
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(run_.host.dialogs().empty());

  const Bytes image = Image();
  ASSERT_EQ(image.size(), static_cast<std::size_t>(kImageSize));
  EXPECT_EQ(Bytes(image.begin(), image.begin() + 0x80), kWorkedExampleDirectory);
  EXPECT_TRUE(ZeroFrom(image, 0x80));
  EXPECT_EQ(program_.write_position, 0x81);
  ExpectTracksChained(image);
  // The pure builder gives the same directory without any file.
  EXPECT_EQ(BuildDirectory(MakeTracks({{"Intro", 30'000}, {"Outro", 12'345}})), kWorkedExampleDirectory);
}

TEST_F(ImageFileTest, NoTracksLeavesHeaderAndInfoEntryOnly) {
  // With no tracks the header counts one entry, TRACKINFOS points at 0x20 with size 0, and data
  // would start at 32, so the write position is 33.
  SetTracks({});
  WriteImage();
  const Bytes image = Image();
  ASSERT_EQ(image.size(), static_cast<std::size_t>(kImageSize));
  EXPECT_EQ(Bytes(image.begin(), image.begin() + 32), kEmptyDirectory);
  EXPECT_TRUE(ZeroFrom(image, 32));
  EXPECT_EQ(program_.write_position, 33);
}

TEST_F(ImageFileTest, FourteenTracksFillTheDirectory) {
  std::vector<TitleAndSize> titles_and_sizes;
  // Sizes are 1,000 * n, so tracks 1 to 13 take 91,000 bytes together and track 14 starts at 704 +
  // 91,000 = 91,704 = 0x016638.
  for (int number = 1; number <= kMaxTracks; ++number) titles_and_sizes.push_back({"Track", 1'000 * number});
  SetTracks(titles_and_sizes);
  WriteImage();
  const Bytes image = Image();
  ExpectFreshImage(image);
  EXPECT_EQ(image[15], 15);
  EXPECT_EQ(Bytes(image.begin() + 224, image.begin() + 240), Hex("54 52 41 43 4B 20 31 34 20 20 01 66 38 00 36 B0"))
      << "TRACK 14 starts at 704 + 91,000";
  // The TRACKINFOS entry points at 256 (0x100), just after the 16 entries, and spans 14 * 32 = 448
  // (0x1C0) bytes.
  EXPECT_EQ(Bytes(image.begin() + 240, image.begin() + 256), Hex("54 52 41 43 4B 49 4E 46 4F 53 00 01 00 00 01 C0"));
  EXPECT_EQ(AddressAt(image, 16 + 10), 704);
  // Each of the 14 info records from 256 up to 704 ends with the same three bytes as the records
  // in the worked example.
  for (std::size_t record = 256; record < 704; record += 32) {
    EXPECT_EQ(Bytes(image.begin() + record + 29, image.begin() + record + 32), Hex("01 08 F6")) << record;
  }
  EXPECT_EQ(program_.write_position, 705);
}

TEST_F(ImageFileTest, EmptyTrackSharesItsStartWithTheNext) {
  SetTracks({{"Silence", 0}, {"Long", 70'000}, {"End", 5}});
  WriteImage();
  const Bytes image = Image();
  ExpectFreshImage(image);
  // DataStart for three tracks is 176 (0xB0); 176 + 70,000 = 0x011220.
  EXPECT_EQ(Bytes(image.begin() + 26, image.begin() + 32), Hex("00 00 B0 00 00 00"));
  EXPECT_EQ(Bytes(image.begin() + 42, image.begin() + 48), Hex("00 00 B0 01 11 70"));
  EXPECT_EQ(Bytes(image.begin() + 58, image.begin() + 64), Hex("01 12 20 00 00 05"));
}

TEST_F(ImageFileTest, OlderImageBecomesExactlyTheNewImage) {
  SetTracks({{"Intro", 30'000}});
  // These lengths are shorter than, equal to and longer than the image. The write must both grow
  // and cut the file to exactly `kImageSize`. The same `program_` is reused for each, so each run
  // must set the write position anew.
  for (const std::size_t older_length : {std::size_t{1'000}, std::size_t{kImageSize}, std::size_t{20'000'000}}) {
    SCOPED_TRACE(older_length);
    folder_.Write(kImageFileName, Bytes(older_length, 0xA5));
    const auto result = WriteImage();
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_TRUE(run_.host.dialogs().empty());
    ExpectFreshImage(Image());
  }
}

TEST_F(ImageFileTest, MissingSourceFolderIsPathNotFoundAndCreatesNothing) {
  // The subfolder named here does not exist. Converter paths use backslashes and end with one.
  SetTracks({{"Intro", 30'000}}, folder_.ConverterFolder() + "gone\\");
  // Ten Yes answers are more than the six dialogs expected, so an extra dialog would still be
  // answered and show up in the comparison.
  run_.host.AnswerDialogs(std::vector<bool>(10, true));
  const auto result = WriteImage();
  EXPECT_EQ(result.exit_code, 0);
  // After Yes every write finds the number closed: the zero fill, the header,
  // the entry, the info record and the info entry, and nothing else.
  EXPECT_EQ(ErrorNumbers(run_), (std::vector<int>{76, 52, 52, 52, 52, 52}));
  // The failed open must not create the missing folder.
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "gone"));
}

// A folder the converter may not write: a read-only mount when the test may
// mount one, else file permissions when it does not run as root.
class ReadOnlyImageFolder {
 public:
  // A 64 KiB tmpfs is asked for first. `fallback_` is always created but is used only when the
  // mount fails.
  explicit ReadOnlyImageFolder(const Bytes* older_image) : mount_(64 * 1024) {
    if (mount_.mounted()) {
      path_ = mount_.path();
      // The older image has to be written before the remount, because afterwards the folder takes
      // no writes.
      if (older_image) WriteOlder(*older_image);
      usable_ = mount_.MakeReadOnly();
      if (!usable_) reason_ = "remounting the tmpfs read-only failed";
    } else if (::geteuid() != 0) {
      path_ = fallback_.path();
      if (older_image) {
        WriteOlder(*older_image);
        // With read permission only, the existing image can be opened for reading only.
        std::filesystem::permissions(path_ / kImageFileName, std::filesystem::perms::owner_read);
      }
      // Read and exec without write let the folder be listed and entered but not given a new file.
      std::filesystem::permissions(path_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
      usable_ = true;
    } else {
      reason_ = "running as root without the right to mount (" + mount_.failure() +
                "): no way to make a folder read-only";
    }
  }

  bool usable() const { return usable_; }
  const std::string& reason() const { return reason_; }
  // The trailing backslash matches the folder form the converter joins file names onto.
  std::string ConverterFolder() const { return testing::ConverterPath(path_) + "\\"; }
  Bytes Read() const {
    std::ifstream in(path_ / kImageFileName, std::ios::binary);
    // A missing file yields an empty vector, which the "no image yet" case expects.
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

 private:
  void WriteOlder(const Bytes& bytes) {
    std::ofstream out(path_ / kImageFileName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  TempFolder fallback_;
  TmpfsMount mount_;
  std::filesystem::path path_;
  bool usable_ = false;
  std::string reason_;
};

TEST_F(ImageFileTest, ImageThatCannotBeWrittenRaisesTheErrorDialog) {
  const Bytes older = {'o', 'l', 'd'};
  struct Case {
    const char* what;
    const Bytes* older_image;
    std::vector<int> errors;
  };
  // A missing image cannot be created (70) and every write then finds the
  // number closed (52); an existing one opens for reading only and every
  // write is refused (75).
  const std::vector<Case> cases = {
      {"no image yet", nullptr, {70, 52, 52, 52, 52, 52}},
      {"older image", &older, {75, 75, 75, 75, 75}},
  };
  // `GTEST_SKIP` returns from the whole test, so a folder that cannot be made read-only also skips
  // the later case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own folder, platform and program, not the fixture's.
    ReadOnlyImageFolder folder(c.older_image);
    if (!folder.usable()) GTEST_SKIP() << folder.reason();
    InMemoryPlatform run;
    run.host.AnswerDialogs(std::vector<bool>(10, true));
    Program program(run.platform);
    program.source_folder = folder.ConverterFolder();
    program.track_count = 1;
    program.track(1) = MakeTracks({{"Intro", 30'000}})[0];
    const auto result = run.Run([&](TextScreenPlatform&) { WriteImageDirectory(program); });
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(ErrorNumbers(run), c.errors);
    // Neither case may change the folder's content: no file appears, and the old three bytes stay.
    EXPECT_EQ(folder.Read(), c.older_image ? *c.older_image : Bytes{});
  }
}

TEST_F(ImageFileTest, FullDiskIsError75AndTheImageIsNotGrownAfterIt) {
  // The 1 MiB file system is smaller than the image, so the zero fill runs out of space partway.
  TmpfsMount mount(1024 * 1024);
  if (!mount.mounted()) GTEST_SKIP() << "no small file system for a full disk: " << mount.failure();
  SetTracks({{"Intro", 30'000}}, mount.ConverterFolder());
  run_.host.AnswerDialogs(std::vector<bool>(10, true));
  const auto result = WriteImage();
  EXPECT_EQ(result.exit_code, 0);
  // The directory lies in the part the zero fill could write.
  EXPECT_EQ(ErrorNumbers(run_), (std::vector<int>{75}));
  // The file must keep the length at which the zero fill failed.
  const std::uintmax_t length = std::filesystem::file_size(mount.path() / kImageFileName);
  EXPECT_LT(length, static_cast<std::uintmax_t>(kImageSize)) << "a failed zero fill must not be padded to full size";
  std::ifstream in(mount.path() / kImageFileName, std::ios::binary);
  // Only the directory's 48 bytes for one track are read; they must match what the builder makes.
  Bytes image(static_cast<std::size_t>(DataStart(1)));
  in.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size()));
  EXPECT_EQ(image, BuildDirectory(MakeTracks({{"Intro", 30'000}})));
  ExpectTracksChained(image);
}

// --- The records on their own ---

TEST(ImageRecordsTest, AddressesAreBigEndianAndNeverWrap) {
  struct Case {
    std::int64_t value;
    const char* bytes;
  };
  // Values above 0xFFFFFF, `kImageSize` among them, come out as FF FF FF, and negative values come
  // out as 00 00 00, so nothing wraps. 70,000 is 0x011170.
  const std::vector<Case> cases = {
      {0, "00 00 00"},        {0x80, "00 00 80"},         {70'000, "01 11 70"},
      {0xFFFFFF, "FF FF FF"}, {kImageSize, "FF FF FF"},   {-1, "00 00 00"},
  };
  for (const Case& c : cases) {
    std::array<std::uint8_t, kAddressSize> out{};
    PutAddress(out, c.value);
    EXPECT_EQ(Bytes(out.begin(), out.end()), Hex(c.bytes)) << c.value;
  }
}

TEST(ImageRecordsTest, TrackInfoEntryPointsAtTheInfoRecords) {
  struct Case {
    int track_count;
    const char* range;
  };
  // The info records start at 32 + 16 * count and span 32 * count bytes. For 7 tracks that gives
  // start 144 (0x90) and size 224 (0xE0).
  const std::vector<Case> cases = {
      {0, "00 00 20 00 00 00"},  {1, "00 00 30 00 00 20"},  {7, "00 00 90 00 00 E0"},
      {8, "00 00 A0 00 01 00"},  {13, "00 00 F0 00 01 A0"}, {14, "00 01 00 00 01 C0"},
  };
  for (const Case& c : cases) {
    const DirectoryEntry entry = MakeTrackInfoEntry(c.track_count);
    EXPECT_EQ(Bytes(entry.begin(), entry.begin() + 10), Hex("54 52 41 43 4B 49 4E 46 4F 53"));
    EXPECT_EQ(Bytes(entry.begin() + 10, entry.end()), Hex(c.range)) << c.track_count;

    // 14 tracks of 15,638 bytes each still fit below 0xFFFFFF, so the chaining check covers every
    // count up to the maximum.
    const std::vector<TitleAndSize> titles_and_sizes(static_cast<std::size_t>(c.track_count), {"x", 15'638});
    const Bytes directory = BuildDirectory(MakeTracks(titles_and_sizes));
    EXPECT_EQ(directory.size(), static_cast<std::size_t>(DataStart(c.track_count)));
    ExpectTracksChained(directory);
  }
}

}  // namespace
}  // namespace tornavex
