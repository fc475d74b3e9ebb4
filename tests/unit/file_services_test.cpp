/*
 * Tests the file services of TextScreenPlatform: opening files by number, reading and writing at
 * 1-based positions, lengths and closes, and how each failure becomes an error number shown
 * through the host's dialog. Each test runs its steps inside an InMemoryPlatform whose host
 * answers dialogs from a queued list, then checks the numbers those dialogs carried and the files
 * left on disk. Only numbers 1 and 2 are accepted, positions start at 1, reads past the end give
 * zeros, and read-write opens create files but never truncate them. Failures come from real
 * causes: folders, a FIFO, permissions and tmpfs mounts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/run_time_errors.h"
#include "platform/text_screen_platform.h"
#include "tests/support/in_memory.h"

namespace tornavex {
namespace {

using testing::ConverterPath;
using testing::InMemoryPlatform;
using testing::TempFolder;

// Collects the error numbers in the order the dialogs showed them.
std::vector<int> DialogNumbers(const InMemoryPlatform& run) {
  std::vector<int> numbers;
  for (const auto& dialog : run.host.dialogs()) numbers.push_back(dialog.error_number);
  return numbers;
}

// An open that was refused must leave no descriptor on the file behind.
bool SomeDescriptorRefersTo(const std::filesystem::path& file) {
  // canonical resolves symlinks, so the path compares equal to the target that a descriptor's link
  // shows.
  const std::filesystem::path wanted = std::filesystem::canonical(file);
  // Each entry under /proc/self/fd is a symlink to whatever that descriptor has open; this check
  // works on Linux only.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code gone;  // a descriptor may close between listing and reading it
    // With the error_code overload a vanished entry gives an empty path, which never equals
    // wanted.
    if (std::filesystem::read_symlink(entry.path(), gone) == wanted) return true;
  }
  return false;
}

// Runs one file operation with the dialog answered Yes, and returns the
// error numbers the dialog showed.
class FileServicesTest : public ::testing::Test {
 protected:
  std::vector<int> ErrorsOf(const std::function<void(TextScreenPlatform&)>& steps) {
    // Eight Yes answers let a step that raises several errors go on past each of them.
    run_.host.AnswerDialogs(std::vector<bool>(8, true));
    run_.Run([&](TextScreenPlatform& io) {
      steps(io);
      // Closes every file inside the run, after the steps, before the test looks at the files on
      // disk.
      io.CloseAllFiles();
    });
    return DialogNumbers(run_);
  }

  // ConverterPath gives the drive Z: form that the services take, as NativePath maps back.
  std::string PathOf(const std::string& name) const { return ConverterPath(folder_.path() / name); }

  TempFolder folder_;
  InMemoryPlatform run_;
};

TEST_F(FileServicesTest, OpenErrorNumbersFromRealCauses) {
  std::filesystem::create_directory(folder_.path() / "a folder");
  // A FIFO with no writer: a plain open for reading on it would block until a writer came.
  ASSERT_EQ(::mkfifo((folder_.path() / "nobody writes.raw").c_str(), 0600), 0);
  struct Case {
    std::string path;
    OpenMode mode;
    int error;
  };
  const std::vector<Case> cases = {
      {PathOf("missing.wav"), OpenMode::kRead, kFileNotFound},
      {PathOf("no such folder\\x.wav"), OpenMode::kRead, kPathNotFound},
      {PathOf("no such folder\\TORNAVEX.reu"), OpenMode::kReadWrite, kPathNotFound},
      {PathOf("a folder"), OpenMode::kRead, kPermissionDenied},
      {PathOf("a folder"), OpenMode::kReadWrite, kPermissionDenied},
      // Special files would block a read or never end it; opening one
      // must not wait either.
      {PathOf("nobody writes.raw"), OpenMode::kRead, kDeviceUnavailable},
      {PathOf("nobody writes.raw"), OpenMode::kReadWrite, kDeviceUnavailable},
      {ConverterPath("/dev/null"), OpenMode::kRead, kDeviceUnavailable},
  };
  for (const auto& c : cases) {
    // Each case gets its own run and one Yes answer, so exactly one dialog is expected.
    InMemoryPlatform run;
    run.host.AnswerDialogs({true});
    run.Run([&](TextScreenPlatform& io) { io.OpenFile(1, c.path, c.mode); });
    ASSERT_EQ(run.host.dialogs().size(), 1u) << c.path;
    EXPECT_EQ(run.host.dialogs()[0].error_number, c.error) << c.path;
  }
}

TEST_F(FileServicesTest, NumberNotOpenIsError52ForEveryOperation) {
  std::vector<std::uint8_t> buffer(10);
  const auto errors = ErrorsOf([&](TextScreenPlatform& io) {
    io.ReadAt(1, 1, buffer);
    io.WriteAt(2, 1, buffer);
    // A FileLength that fails returns 0 after raising its error.
    const auto length = io.FileLength(1);
    EXPECT_EQ(length, 0);
    io.CloseFile(2);  // closing a number that is not open does nothing
  });
  // One error each for the read, the write and the length; CloseFile raised none.
  EXPECT_EQ(errors, (std::vector<int>{52, 52, 52}));
}

// Files 1 and 2 are open on known contents, so an operation that reached
// either of them through a bad number would show in a buffer, a length or
// a file.
TEST_F(FileServicesTest, NumberOutsideOneToTwoIsError52AndTouchesNoFile) {
  // The two files differ in content and length, so touching either one through a bad number would
  // show.
  const std::vector<std::uint8_t> one = {1, 1, 1};
  const std::vector<std::uint8_t> two = {2, 2};
  folder_.Write("present.bin", {3});
  const std::vector<std::uint8_t> untouched(4, 0xEE);
  std::vector<std::uint8_t> buffer = untouched;
  const std::vector<std::uint8_t> bytes = {9, 9};
  struct Operation {
    const char* name;
    std::function<void(TextScreenPlatform&, int number)> run;
  };
  const std::vector<Operation> operations = {
      {"OpenFile for reading",
       [&](TextScreenPlatform& io, int number) {
         io.OpenFile(number, PathOf("present.bin"), OpenMode::kRead);
         EXPECT_FALSE(SomeDescriptorRefersTo(folder_.path() / "present.bin"));
       }},
      {"OpenFile for reading and writing",
       [&](TextScreenPlatform& io, int number) { io.OpenFile(number, PathOf("created.bin"), OpenMode::kReadWrite); }},
      {"ReadAt", [&](TextScreenPlatform& io, int number) { io.ReadAt(number, 1, buffer); }},
      {"WriteAt", [&](TextScreenPlatform& io, int number) { io.WriteAt(number, 1, bytes); }},
      {"FileLength", [&](TextScreenPlatform& io, int number) { EXPECT_EQ(io.FileLength(number), 0); }},
  };
  // 0 and 3 lie just outside 1 to 2, and -1 is negative.
  for (const int number : {0, 3, -1}) {
    for (const Operation& operation : operations) {
      SCOPED_TRACE(std::string(operation.name) + " on number " + std::to_string(number));
      // Both files are rewritten before every operation, so a change from an earlier case cannot
      // carry over.
      folder_.Write("one.bin", one);
      folder_.Write("two.bin", two);
      InMemoryPlatform run;
      run.host.AnswerDialogs({true});
      run.Run([&](TextScreenPlatform& io) {
        io.OpenFile(1, PathOf("one.bin"), OpenMode::kReadWrite);
        io.OpenFile(2, PathOf("two.bin"), OpenMode::kReadWrite);
        // The lengths checked after the bad-number operation show that files 1 and 2 are still
        // open and unchanged.
        operation.run(io, number);
        EXPECT_EQ(io.FileLength(1), 3);
        EXPECT_EQ(io.FileLength(2), 2);
      });
      EXPECT_EQ(DialogNumbers(run), std::vector<int>{kBadFileNameOrNumber});
      EXPECT_EQ(buffer, untouched);
      EXPECT_EQ(folder_.Read("one.bin"), one);
      EXPECT_EQ(folder_.Read("two.bin"), two);
      // remove returns false when no such file exists, which shows the read-write open with a bad
      // number created nothing.
      EXPECT_FALSE(std::filesystem::remove(folder_.path() / "created.bin")) << "created.bin was created";
    }
  }
}

TEST_F(FileServicesTest, PositionBelowOneIsError5AndMovesNoByte) {
  const std::vector<std::uint8_t> content = {1, 2, 3};
  const std::vector<std::uint8_t> untouched(4, 0xEE);
  std::vector<std::uint8_t> buffer = untouched;
  const std::vector<std::uint8_t> bytes = {9, 9};
  struct Operation {
    const char* name;
    std::function<void(TextScreenPlatform&, std::int64_t position)> run;
  };
  const std::vector<Operation> operations = {
      {"ReadAt", [&](TextScreenPlatform& io, std::int64_t position) { io.ReadAt(1, position, buffer); }},
      {"WriteAt", [&](TextScreenPlatform& io, std::int64_t position) { io.WriteAt(1, position, bytes); }},
  };
  // Position 1 is the first byte, so 0 and -5 both lie below the range.
  for (const std::int64_t position : {0, -5}) {
    for (const Operation& operation : operations) {
      SCOPED_TRACE(std::string(operation.name) + " at position " + std::to_string(position));
      folder_.Write("data.bin", content);
      InMemoryPlatform run;
      run.host.AnswerDialogs({true});
      run.Run([&](TextScreenPlatform& io) {
        io.OpenFile(1, PathOf("data.bin"), OpenMode::kReadWrite);
        operation.run(io, position);
      });
      // Both operations raise kIllegalFunctionCall, and neither the buffer nor the file changes.
      EXPECT_EQ(DialogNumbers(run), std::vector<int>{kIllegalFunctionCall});
      EXPECT_EQ(buffer, untouched);
      EXPECT_EQ(folder_.Read("data.bin"), content);
    }
  }
}

// Only the first error a step raises reaches the dialog; a later one of the
// same step is dropped, not kept for the next check point.
TEST_F(FileServicesTest, FirstErrorOfAStepWins) {
  std::vector<std::uint8_t> buffer(4);
  struct Case {
    const char* name;
    std::function<void(TextScreenPlatform&)> step;
  };
  const std::vector<Case> cases = {
      {"two raised errors",
       [](TextScreenPlatform& io) {
         // The second raised error is dropped, so only kPathNotFound reaches the dialog at the
         // CheckPoint.
         io.RaiseError(kPathNotFound);
         io.RaiseError(kBadFileNameOrNumber);
         io.CheckPoint();
       }},
      {"a raised error, then an operation that fails",
       [&](TextScreenPlatform& io) {
         io.RaiseError(kPathNotFound);
         // Number 3 would raise error 52, but the error raised earlier in the step wins.
         io.ReadAt(3, 1, buffer);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InMemoryPlatform run;
    run.host.AnswerDialogs({true, true});
    run.Run([&](TextScreenPlatform& io) {
      c.step(io);
      // A second CheckPoint would show any error kept over from the step; none may come.
      io.CheckPoint();
    });
    ASSERT_EQ(run.host.dialogs().size(), 1u);
    EXPECT_EQ(run.host.dialogs()[0].error_number, kPathNotFound);
    // The dialog also carries the text that ErrorText gives for the number.
    EXPECT_EQ(run.host.dialogs()[0].text, ErrorText(kPathNotFound));
  }
}

TEST_F(FileServicesTest, ReadFillsWholeBufferWithZerosPastTheEnd) {
  folder_.Write("short.raw", {1, 2, 3, 4, 5});
  std::vector<std::uint8_t> buffer(8, 0xEE);
  std::vector<std::uint8_t> past_end(4, 0xEE);
  const auto errors = ErrorsOf([&](TextScreenPlatform& io) {
    io.OpenFile(2, PathOf("short.raw"), OpenMode::kReadWrite);
    // Position 3 starts at the third byte, so bytes 3, 4 and 5 come first and five zeros fill the
    // rest of the 8-byte buffer.
    io.ReadAt(2, 3, buffer);
    // A read lying wholly past the end fills with zeros and raises no error; the file's length
    // stays 5.
    io.ReadAt(2, 100, past_end);
    EXPECT_EQ(io.FileLength(2), 5);
  });
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(buffer, (std::vector<std::uint8_t>{3, 4, 5, 0, 0, 0, 0, 0}));
  EXPECT_EQ(past_end, (std::vector<std::uint8_t>(4, 0)));
}

TEST_F(FileServicesTest, OpenForReadingAndWritingCreatesButNeverTruncates) {
  folder_.Write("keep.bin", {9, 9, 9, 9});
  const auto errors = ErrorsOf([&](TextScreenPlatform& io) {
    io.OpenFile(1, PathOf("keep.bin"), OpenMode::kReadWrite);
    const std::vector<std::uint8_t> two = {7, 7};
    // Position 2 overwrites the second and third bytes, so the outer 9s show the open kept the old
    // contents.
    io.WriteAt(1, 2, two);
    io.CloseFile(1);
    io.OpenFile(2, PathOf("new.bin"), OpenMode::kReadWrite);
  });
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(folder_.Read("keep.bin"), (std::vector<std::uint8_t>{9, 7, 7, 9}));
  EXPECT_TRUE(std::filesystem::exists(folder_.path() / "new.bin"));
  EXPECT_EQ(std::filesystem::file_size(folder_.path() / "new.bin"), 0u);
}

TEST_F(FileServicesTest, WritePastTheEndExtendsAndEmptyWriteDoesNothing) {
  const auto errors = ErrorsOf([&](TextScreenPlatform& io) {
    io.OpenFile(1, PathOf("grow.bin"), OpenMode::kReadWrite);
    const std::vector<std::uint8_t> bytes = {0xAB};
    // One byte at position 6 of an empty file zero-fills positions 1 to 5.
    io.WriteAt(1, 6, bytes);
    // An empty write at position 100 neither extends the file nor raises an error.
    io.WriteAt(1, 100, std::span<const std::uint8_t>());
    EXPECT_EQ(io.FileLength(1), 6);
  });
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(folder_.Read("grow.bin"), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0xAB}));
}

TEST_F(FileServicesTest, WriteToFileOpenForReadingIsError75) {
  folder_.Write("ro.bin", {1});
  const auto errors = ErrorsOf([&](TextScreenPlatform& io) {
    io.OpenFile(1, PathOf("ro.bin"), OpenMode::kRead);
    const std::vector<std::uint8_t> bytes = {2};
    io.WriteAt(1, 1, bytes);
  });
  // Writing to a file opened with kRead is error 75, and the file keeps its byte.
  EXPECT_EQ(errors, (std::vector<int>{75}));
  EXPECT_EQ(folder_.Read("ro.bin"), (std::vector<std::uint8_t>{1}));
}

TEST_F(FileServicesTest, UnreadableFileIsPermissionDeniedWhenNotRoot) {
  // Root passes permission checks, so this test runs only as another user.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file; the read-only mount case covers 70";
  folder_.Write("locked.wav", {1});
  std::filesystem::permissions(folder_.path() / "locked.wav", std::filesystem::perms::none);
  const auto errors = ErrorsOf([&](TextScreenPlatform& io) {
    io.OpenFile(1, PathOf("locked.wav"), OpenMode::kRead);
  });
  EXPECT_EQ(errors, (std::vector<int>{70}));
}

TEST_F(FileServicesTest, ReadOnlyFileFallsBackToReadingOnly) {
  folder_.Write("readonly.raw", {5, 6});
  std::filesystem::permissions(folder_.path() / "readonly.raw", std::filesystem::perms::owner_read);
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  std::vector<std::uint8_t> buffer(2);
  const auto errors = ErrorsOf([&](TextScreenPlatform& io) {
    // The read-write open falls back to reading with no dialog: the read works and only the write
    // raises 75.
    io.OpenFile(2, PathOf("readonly.raw"), OpenMode::kReadWrite);
    io.ReadAt(2, 1, buffer);
    io.WriteAt(2, 1, buffer);
  });
  EXPECT_EQ(errors, (std::vector<int>{75}));
  EXPECT_EQ(buffer, (std::vector<std::uint8_t>{5, 6}));
}

TEST_F(FileServicesTest, ReadOnlyMountRefusesCreationAndWrites) {
  testing::TmpfsMount mount(64 * 1024);
  if (!mount.mounted()) GTEST_SKIP() << mount.failure();
  {
    // The inner scope closes the stream, so the bytes are in the file before the mount turns
    // read-only.
    std::ofstream(mount.path() / "old.reu") << "xy";
  }
  ASSERT_TRUE(mount.MakeReadOnly());
  const std::string folder = mount.ConverterFolder();
  std::vector<std::uint8_t> buffer(2);
  const auto errors = ErrorsOf([&](TextScreenPlatform& io) {
    io.OpenFile(1, folder + "TORNAVEX.reu", OpenMode::kReadWrite);  // cannot be created
    io.OpenFile(2, folder + "old.reu", OpenMode::kReadWrite);       // falls back to reading
    io.ReadAt(2, 1, buffer);
    io.WriteAt(2, 1, buffer);
  });
  // 70 comes from the failed creation of TORNAVEX.reu, 75 from the write to the file that fell
  // back to reading.
  EXPECT_EQ(errors, (std::vector<int>{70, 75}));
  EXPECT_EQ(buffer, (std::vector<std::uint8_t>{'x', 'y'}));
}

TEST_F(FileServicesTest, FullDiskIsError75AndKeepsWhatWasWritten) {
  testing::TmpfsMount mount(64 * 1024);
  if (!mount.mounted()) GTEST_SKIP() << mount.failure();
  const std::string path = mount.ConverterFolder() + "big.bin";
  // 256 KiB cannot fit on the 64 KiB mount, so the write runs out of space.
  const std::vector<std::uint8_t> bytes(256 * 1024, 0x11);
  const auto errors = ErrorsOf([&](TextScreenPlatform& io) {
    io.OpenFile(1, path, OpenMode::kReadWrite);
    io.WriteAt(1, 1, bytes);
  });
  EXPECT_EQ(errors, (std::vector<int>{75}));
  // Bytes written before the disk filled stay in the file.
  EXPECT_GT(std::filesystem::file_size(mount.path() / "big.bin"), 0u);
}

TEST_F(FileServicesTest, FileExistsOnlyForEntriesThatAreNotFolders) {
  folder_.Write("track.raw", {});
  std::filesystem::create_directory(folder_.path() / "track.aiff");
  EXPECT_TRUE(run_.platform.FileExists(PathOf("track.raw")));
  // A folder does not count as a file; a missing name and a missing folder both answer false.
  EXPECT_FALSE(run_.platform.FileExists(PathOf("track.aiff")));
  EXPECT_FALSE(run_.platform.FileExists(PathOf("missing.raw")));
  EXPECT_FALSE(run_.platform.FileExists(PathOf("no folder\\track.raw")));
}

TEST_F(FileServicesTest, ForwardSlashAndBackslashNameTheSameFile) {
  folder_.Write("same.raw", {42});
  std::vector<std::uint8_t> buffer(1);
  const auto errors = ErrorsOf([&](TextScreenPlatform& io) {
    // The host path with forward slashes, not the drive Z: form, opens the same file and reads its
    // byte.
    io.OpenFile(1, (folder_.path() / "same.raw").string(), OpenMode::kRead);
    io.ReadAt(1, 1, buffer);
  });
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(buffer[0], 42);
}

}  // namespace
}  // namespace tornavex
