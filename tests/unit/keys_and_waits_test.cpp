/*
 * Tests the platform's key queue, its timed waits, pausing, stopping, the end-of-program prompt
 * and the error dialog raised at check points, all on the in-memory platform. Where timing
 * matters, one thread runs the converter body while another first waits, through
 * `WaitUntilItWaits`, until that thread sleeps in a platform wait. Only then does it press a key
 * or request a stop, so the event is known to reach a wait already in progress rather than one
 * that has not begun.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/text_screen_platform.h"
#include "tests/support/expected.h"
#include "tests/support/in_memory.h"
#include "tests/support/thread_watch.h"

namespace tornavex {
namespace {

using testing::InMemoryPlatform;
using testing::ThreadState;
using namespace std::chrono_literals;

// Waits until the thread sleeps in one of the platform's waits: it has
// checked its keys and flags at least once and found nothing to go on with.
// A failure is the test's; the caller goes on, so that the run still ends.
void WaitUntilItWaits(const std::atomic<pid_t>& thread) {
  while (thread.load() == 0) std::this_thread::yield();
  // A throw is turned into a test failure, so the helper thread still goes on to press its key or
  // request the stop and the run does not hang.
  try {
    testing::WaitForThread(::getpid(), thread.load(), &ThreadState::InTimedSleep, "sleep in the platform's wait");
  } catch (const std::exception& error) {
    ADD_FAILURE() << error.what();
  }
}

TEST(KeyQueueTest, OldestFirstAndSixteenthKeyDropped) {
  KeyQueue queue;
  // Pushes 'a' to 'p'. The queue keeps 15 keys and drops the newest when full.
  for (int i = 0; i < 16; ++i) queue.Push(Key::Char(static_cast<std::uint8_t>('a' + i)));
  for (int i = 0; i < 15; ++i) {
    auto key = queue.Pop();
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->code, 'a' + i);
  }
  EXPECT_FALSE(queue.Pop().has_value());  // 'p', the 16th, was dropped
}

TEST(KeyQueueTest, ExtendedKeyReadsAsZeroByteAndScanCode) {
  InMemoryPlatform run;
  // 0x48 is pushed as an extended key, ahead of the ordinary key '1'.
  run.platform.PressKey(Key::Extended(0x48));
  run.platform.PressKey(Key::Char('1'));
  // `ReadKey` returns an extended key as two characters, NUL then the scan code, an ordinary key
  // as one character, and an empty string when the queue is empty.
  const std::string up = run.platform.ReadKey();
  ASSERT_EQ(up.size(), 2u);
  EXPECT_EQ(up[0], '\0');
  EXPECT_EQ(static_cast<unsigned char>(up[1]), 0x48);
  EXPECT_EQ(run.platform.ReadKey(), "1");
  EXPECT_EQ(run.platform.ReadKey(), "");
}

TEST(SleepSecondsTest, KeyPressEndsWaitAndStaysQueued) {
  InMemoryPlatform run;
  // The id is taken on the main thread, since that is the one that sleeps in `SleepSeconds`.
  const std::atomic<pid_t> sleeper{testing::CurrentThreadId()};
  std::thread presser([&] {
    WaitUntilItWaits(sleeper);
    run.PressKeys("2");
  });
  const auto start = std::chrono::steady_clock::now();
  // A 120-second wait that must end at the key press.
  run.platform.SleepSeconds(120);
  const auto waited = std::chrono::steady_clock::now() - start;
  presser.join();
  // However slow the machine, far less than the two minutes it would wait.
  EXPECT_LT(waited, 60s);
  // The key that ended the wait is not consumed by it.
  EXPECT_EQ(run.platform.ReadKey(), "2");
}

TEST(SleepSecondsTest, KeysQueuedEarlierDoNotCutTheWaitShort) {
  InMemoryPlatform run;
  // The key is queued before the wait begins, so only keys arriving during the wait end it.
  run.PressKeys("1");
  const auto start = std::chrono::steady_clock::now();
  run.platform.SleepSeconds(1);
  // 900 ms rather than a full second leaves room for timer granularity.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 900ms);
  EXPECT_EQ(run.platform.ReadKey(), "1");
}

TEST(SleepSecondsTest, StopEndsTheProgramInsideTheWait) {
  InMemoryPlatform run;
  std::atomic<pid_t> converter{0};
  std::thread stopper([&] {
    WaitUntilItWaits(converter);
    // The stop request arrives while the body sleeps in its 120-second wait.
    run.platform.RequestStop();
  });
  const auto result = run.Run([&](TextScreenPlatform& io) {
    converter.store(testing::CurrentThreadId());
    io.SleepSeconds(120);
    io.PrintLine("after the wait");
  });
  stopper.join();
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_FALSE(result.prompt_shown);
  // The line after the wait is never printed, and no prompt is shown.
  EXPECT_EQ(run.TrimmedRow(1), "");
}

TEST(PauseTest, HoldsUntilNextKeyWhichIsSwallowed) {
  InMemoryPlatform run;
  // The pause is requested before the run, so the first check point holds.
  run.platform.RequestPause();
  std::atomic<pid_t> converter{0};
  std::thread releaser([&] {
    WaitUntilItWaits(converter);
    // Runs on the releaser thread while the converter is held, before any key is pressed.
    EXPECT_EQ(run.TrimmedRow(1), "");  // still held at the first check point
    run.PressKeys("x");
  });
  const auto result = run.Run([&](TextScreenPlatform& io) {
    converter.store(testing::CurrentThreadId());
    io.CheckPoint();
    io.PrintLine("went on");
    // The key that released the pause was swallowed, so this prints "queue empty".
    io.PrintLine(io.ReadKey().empty() ? "queue empty" : "key queued");
  });
  releaser.join();
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(run.TrimmedRow(1), "went on");
  EXPECT_EQ(run.TrimmedRow(2), "queue empty");
}

TEST(EndProgramTest, PromptOnRow25DiscardsEarlierKeysAndEndsWithZero) {
  InMemoryPlatform run;
  // These keys are queued before `EndProgram` and must not count as the answer to its prompt.
  run.PressKeys("abc");
  const auto result = run.Run([](TextScreenPlatform& io) {
    io.PrintLine("text");
    io.EndProgram();
  });
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(result.prompt_shown);
  EXPECT_EQ(run.TrimmedRow(1), "text");
  // The prompt is on row 25, the last row the tests read.
  EXPECT_EQ(run.TrimmedRow(25), testing::kPrompt);
}

TEST(EndProgramTest, EarlierKeysDoNotAnswerThePrompt) {
  InMemoryPlatform run;
  run.PressKeys("abc");
  std::atomic<pid_t> converter_id{0};
  std::atomic<bool> ended{false};
  std::thread converter([&] {
    converter_id.store(testing::CurrentThreadId());
    // Calls the platform's `Run` directly on a thread of its own so the main thread can watch it
    // wait at the prompt.
    run.platform.Run([](TextScreenPlatform& io) { io.EndProgram(); });
    ended = true;
  });
  // Asleep at the prompt, it has looked at the keys and found none to end on.
  WaitUntilItWaits(converter_id);
  // Still running while asleep at the prompt proves that "abc" did not answer it.
  EXPECT_FALSE(ended.load());
  EXPECT_EQ(run.TrimmedRow(25), testing::kPrompt);
  run.PressKeys("k");
  // Polls for up to 60 seconds for the 'k' to end the program.
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!ended.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(ended.load()) << "the key at the prompt did not end the program";
  run.platform.RequestStop();  // so that join() returns whatever happened
  converter.join();
}

TEST(CheckPointTest, ErrorDialogNoEndsTheProgramWithoutPrompt) {
  InMemoryPlatform run;
  // A single No answer to the first dialog.
  run.host.AnswerDialogs({false});
  const auto result = run.Run([](TextScreenPlatform& io) {
    // Row 26 lies past the 25 rows, so this step raises error 5. No then ends the run with exit
    // code 0 and without the prompt.
    io.LocateCursor(26, 1);
    io.PrintLine("not reached");
  });
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_FALSE(result.prompt_shown);
  ASSERT_EQ(run.host.dialogs().size(), 1u);
  EXPECT_EQ(run.host.dialogs()[0].error_number, 5);
  EXPECT_EQ(run.host.dialogs()[0].text, "Illegal function call");
  EXPECT_EQ(run.TrimmedRow(1), "");
}

TEST(CheckPointTest, ErrorDialogYesGoesOnWithTheNextStep) {
  InMemoryPlatform run;
  run.host.AnswerDialogs({true});
  const auto result = run.Run([](TextScreenPlatform& io) {
    // Column 81 is out of range and raises the dialog, which Yes answers, so the body goes on.
    io.LocateCursor(1, 81);
    io.PrintLine(io.LastStepFailed() ? "failed step answered yes" : "no failure");
    // The flag holds only until the next step: the `PrintLine` before this one succeeded, so it
    // reads false here.
    io.PrintLine(io.LastStepFailed() ? "still failed" : "cleared");
    io.EndProgram();
  });
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(result.prompt_shown);
  EXPECT_EQ(run.TrimmedRow(1), "failed step answered yes");
  EXPECT_EQ(run.TrimmedRow(2), "cleared");
}

TEST(CheckPointTest, OutOfMemoryShowsFatalBoxAndEndsWithZero) {
  InMemoryPlatform run;
  // The run catches `bad_alloc` thrown by the body, shows one out-of-memory box, and still ends
  // with 0.
  const auto result = run.Run([](TextScreenPlatform&) { throw std::bad_alloc(); });
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(run.host.out_of_memory_boxes(), 1);
}

}  // namespace
}  // namespace tornavex
