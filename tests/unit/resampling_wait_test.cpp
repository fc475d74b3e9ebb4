#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "converter/program.h"
#include "converter/questions.h"
#include "converter/resampling_wait.h"
#include "tests/support/expected.h"
#include "tests/support/in_memory.h"
#include "tests/support/thread_watch.h"
#include "tests/support/wav_fixture.h"

namespace tornavex {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::InMemoryPlatform;
using testing::TempFolder;

const std::vector<std::string>& kInstructions = testing::kResamplingInstructions;
const std::string kLastInstruction = kInstructions.back();

// A wait of one second sleeps in short polls, some hundred times on an idle
// machine; a phase that waits for nothing goes to sleep hardly ever (a lock
// or the disk may hold it up now and then).
constexpr std::uint64_t kSleepsOfNoWait = 4;

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// The converter's phases run on a thread of their own, so the test can look
// at a wait that is still on and create files while it lasts.
class ResamplingWaitTest : public ::testing::Test {
 protected:
  ~ResamplingWaitTest() override {
    if (runner_.joinable()) {
      run_.platform.RequestStop();
      runner_.join();
    }
  }

  void AddTracks(const std::vector<std::string>& base_names) {
    for (const std::string& name : base_names) program_.track(++program_.track_count).base_name = name;
    program_.source_folder = folder_.ConverterFolder();
  }

  void Start(const std::function<void(Program&)>& phases) {
    runner_ = std::thread([this, phases] {
      result_ = run_.Run(
          [this, phases](TextScreenPlatform&) {
            converter_.store(testing::CurrentThreadId());
            sleeps_before_.store(testing::OwnSleeps());
            phases(program_);
            sleeps_after_.store(testing::OwnSleeps());
            done_.store(true);
          },
          60s);
    });
  }
  void StartWait() { Start(AwaitResampledFiles); }

  bool InstructionsShown() const {
    for (int row = 1; row <= kPrintAreaRows; ++row) {
      if (run_.TrimmedRow(row) == kLastInstruction) return true;
    }
    return false;
  }

  // Tells whether the converter waits for a file: asleep in its wait, it
  // has looked for the files and taken none of those there. One that took
  // a wrong file would go on instead, and finish.
  bool Waiting() {
    testing::ThreadState state;
    const bool seen = WaitFor(
        [&] {
          if (done_.load()) return true;
          const pid_t converter = converter_.load();
          if (converter == 0) return false;
          state = testing::LookAt(::getpid(), converter);
          return state.InTimedSleep();
        },
        60s);
    return seen && state.InTimedSleep() && !done_.load();
  }

  // How often the converter has gone to sleep so far; once it is done, in
  // its whole run.
  std::uint64_t SleepsNow() const {
    const testing::ThreadState state = testing::LookAt(::getpid(), converter_.load());
    return done_.load() || state.ended ? sleeps_after_.load() : state.sleeps;
  }

  bool Finishes() {
    const bool finished = WaitFor([&] { return done_.load(); }, 60s);
    runner_.join();
    return finished && !result_.timed_out;
  }

  void Touch(const std::string& name) const { folder_.Write(name, {0x80}); }

  TempFolder folder_;
  InMemoryPlatform run_;
  Program program_{run_.platform};
  std::thread runner_;
  std::atomic<bool> done_{false};
  testing::RunResult result_;
  std::atomic<pid_t> converter_{0};
  std::atomic<std::uint64_t> sleeps_before_{0};
  std::atomic<std::uint64_t> sleeps_after_{0};
};

TEST_F(ResamplingWaitTest, NoTracksPrintsTheTenLinesAndWaitsForNothing) {
  // Rows full of '#' show exactly which cells each line wrote, so trailing
  // blanks count and an empty line must leave its row untouched.
  const std::string filler(kScreenColumns, '#');
  for (int row = 1; row <= 12; ++row) run_.platform.screen().WriteRow(row, filler);

  StartWait();
  ASSERT_TRUE(Finishes());
  EXPECT_LE(sleeps_after_ - sleeps_before_, kSleepsOfNoWait) << "it waited without a track to wait for";

  for (std::size_t i = 0; i < kInstructions.size(); ++i) {
    const std::string& line = kInstructions[i];
    EXPECT_EQ(run_.Row(static_cast<int>(i) + 1), line + filler.substr(line.size())) << "line " << i + 1;
  }
  EXPECT_EQ(run_.Row(11), filler);
  EXPECT_EQ(run_.platform.screen().cursor_row(), 11);
  EXPECT_EQ(run_.platform.screen().cursor_column(), 1);
}

TEST(ResamplingFilesTest, ExtensionFollowsTheFilesPresent) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::string extension;
  };
  const std::vector<Case> cases = {
      {{"track.aiff", "track.raw"}, {}, ".aiff"},
      {{"track.raw"}, {}, ".raw"},
      {{"track.aiff"}, {}, ".aiff"},
      {{"track.raw"}, {"track.aiff"}, ".raw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension + " from " + c.files.front());
    TempFolder folder;
    for (const std::string& name : c.files) folder.Write(name, {});  // empty files count
    for (const std::string& name : c.folders) std::filesystem::create_directory(folder.path() / name);
    InMemoryPlatform run;
    Program program(run.platform);
    program.source_folder = folder.ConverterFolder();
    program.track_count = 1;
    program.track(1).base_name = "track";

    std::uint64_t sleeps = 0;
    const auto result = run.Run(
        [&](TextScreenPlatform&) {
          const std::uint64_t before = testing::OwnSleeps();
          AwaitResampledFiles(program);
          sleeps = testing::OwnSleeps() - before;
        },
        60s);
    EXPECT_FALSE(result.timed_out);
    EXPECT_LE(sleeps, kSleepsOfNoWait) << "a file already there is passed without waiting";
    EXPECT_EQ(program.track(1).resampled_extension, c.extension);
  }
}

TEST_F(ResamplingWaitTest, LaterTrackFileDoesNotEndTheWaitForTheFirst) {
  AddTracks({"01 Intro", "02 Outro"});
  Touch("02 Outro.raw");
  StartWait();
  ASSERT_TRUE(Waiting());
  Touch("01 Intro.aiff");
  ASSERT_TRUE(Finishes());
  EXPECT_EQ(program_.track(1).resampled_extension, ".aiff");
  EXPECT_EQ(program_.track(2).resampled_extension, ".raw");
}

TEST_F(ResamplingWaitTest, FolderNamedLikeTheFileDoesNotEndTheWait) {
  AddTracks({"track"});
  std::filesystem::create_directory(folder_.path() / "track.aiff");
  std::filesystem::create_directory(folder_.path() / "track.raw");
  StartWait();
  ASSERT_TRUE(Waiting());
  std::filesystem::remove(folder_.path() / "track.raw");
  Touch("track.raw");
  ASSERT_TRUE(Finishes());
  EXPECT_EQ(program_.track(1).resampled_extension, ".raw");
}

TEST_F(ResamplingWaitTest, KeyEndsTheSecondEarlyAndStaysQueuedForTheQuestions) {
  AddTracks({"track"});
  Start([](Program& program) {
    AwaitResampledFiles(program);
    AskSidAndTable(program);
  });
  // In its first one-second wait; without the keys it would only see the
  // file when that second is over, sleeping on in short polls till then.
  ASSERT_TRUE(Waiting());
  Touch("track.raw");
  run_.PressKeys("21");
  // Counted once the keys are in: at most the poll under way when they
  // came is left, and then, with the file there, the questions take the
  // keys without a wait.
  const std::uint64_t sleeps_since_keys = SleepsNow();
  ASSERT_TRUE(Finishes());
  EXPECT_LE(sleeps_after_ - sleeps_since_keys, 1 + kSleepsOfNoWait) << "the keys did not end the second";
  EXPECT_EQ(program_.sid_model, "2");
  EXPECT_EQ(program_.table_variant, "1");
}

}  // namespace
}  // namespace tornavex
