/*
 * Checks AskSidAndTable, which prints two questions and fills program.sid_model and table_variant
 * from digit keys. Each run goes through InMemoryPlatform. Keys pressed beforehand wait in the
 * platform's key queue, and the asker runs under a 60 s limit. Whatever it leaves in the queue is
 * read back afterwards, which shows how many keys it took. The tests cover a program with no
 * tracks, the exact cells the question lines write, which keys each question accepts, and that
 * each question blocks until it gets one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "converter/program.h"
#include "converter/questions.h"
#include "tests/support/expected.h"
#include "tests/support/in_memory.h"
#include "tests/support/wav_fixture.h"

namespace tornavex {
namespace {

using namespace std::chrono_literals;
using testing::InMemoryPlatform;

using testing::kQuestionLines;

// The cast keeps characters above 127 as byte values 128 to 255 rather than negative numbers.
Key Char(char c) { return Key::Char(static_cast<std::uint8_t>(c)); }
std::vector<Key> Chars(const std::string& text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(Char(c));
  return keys;
}
// Takes the left list by value and appends to that copy, so a case can chain Chars() runs and
// extended keys in one expression.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Drains the queue, so it can be called only once per run; an empty result means the asker
// consumed every pressed key.
std::string QueuedKeys(TextScreenPlatform& platform) {
  std::string left;
  while (auto key = platform.keys().Pop()) left += key->Text();
  return left;
}

class QuestionsTest : public ::testing::Test {
 protected:
  // Any track count above zero makes the questions be asked; the no-tracks test lowers it to 0.
  QuestionsTest() { program_.track_count = 1; }

  testing::RunResult Ask() {
    return run_.Run([&](TextScreenPlatform&) { AskSidAndTable(program_); }, 60s);
  }

  InMemoryPlatform run_;
  Program program_{run_.platform};
};

// With no tracks the asker must return at once: a blank screen, the cursor still on row 1, both
// answers empty and both pressed keys still queued.
TEST_F(QuestionsTest, NoTracksAsksNothingAndReadsNoKey) {
  program_.track_count = 0;
  run_.PressKeys("12");
  const auto result = Ask();
  EXPECT_FALSE(result.timed_out);
  for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(run_.TrimmedRow(row), "") << row;
  EXPECT_EQ(run_.platform.screen().cursor_row(), 1);
  EXPECT_EQ(program_.sid_model, "");
  EXPECT_EQ(program_.table_variant, "");
  EXPECT_EQ(QueuedKeys(run_.platform), "12");
}

TEST_F(QuestionsTest, PrintsBothQuestionsByteForByteAndEchoesNothing) {
  // Rows full of '#' show exactly which cells each line wrote.
  const std::string filler(kScreenColumns, '#');
  for (int row = 1; row <= 11; ++row) run_.platform.screen().WriteRow(row, filler);
  run_.PressKeys("13");
  ASSERT_FALSE(Ask().timed_out);
  for (std::size_t i = 0; i < kQuestionLines.size(); ++i) {
    const std::string& line = kQuestionLines[i];
    // filler.substr(line.size()) is the part the line must leave alone, e.g. a 30-character line
    // keeps 50 '#' after it. Because the whole row is matched, an echoed answer digit or a blank
    // written past the text would show up as a mismatch.
    EXPECT_EQ(run_.Row(static_cast<int>(i) + 1), line + filler.substr(line.size())) << "line " << i + 1;
  }
  EXPECT_EQ(run_.Row(10), filler);
  EXPECT_EQ(run_.platform.screen().cursor_row(), 10);
  EXPECT_EQ(run_.platform.screen().cursor_column(), 1);
}

TEST(QuestionKeysTest, OnlyTheOfferedDigitsAreAccepted) {
  const Key up = Key::Extended(0x48);
  const Key f1 = Key::Extended(0x3B);
  struct Case {
    const char* what;
    std::vector<Key> keys;
    std::string sid_model;
    std::string table_variant;
    std::string left_queued;
  };
  // Trace of the first case: x is ignored, 3 is not offered at the SID question, 2 answers it and
  // 1 answers the table question. The last case leaves "11" queued because one accepted key per
  // question is read and no more.
  const std::vector<Case> cases = {
      {"x and 3 dropped at the SID question", Chars("x321"), "2", "1", ""},
      {"other digits and letters", Chars("0456789a1") + Chars("04Z3"), "1", "3", ""},
      {"extended keys at both questions", std::vector<Key>{up, Key::Extended('1'), f1} + Chars("2") +
                                              std::vector<Key>{Key::Extended('3'), up} + Chars("3"),
       "2", "3", ""},
      {"keys after the answers stay queued", Chars("1211"), "1", "2", "11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Keys are pressed before the run starts, so the whole list must fit in the queue at once.
    ASSERT_LE(c.keys.size(), static_cast<std::size_t>(kKeyQueueCapacity));
    InMemoryPlatform run;
    Program program(run.platform);
    program.track_count = 3;
    for (const Key& key : c.keys) run.platform.PressKey(key);
    const auto result = run.Run([&](TextScreenPlatform&) { AskSidAndTable(program); }, 60s);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(program.sid_model, c.sid_model);
    EXPECT_EQ(program.table_variant, c.table_variant);
    EXPECT_EQ(QueuedKeys(run.platform), c.left_queued);
  }
}

TEST_F(QuestionsTest, EachQuestionWaitsForItsKey) {
  std::thread asker([&] { Ask(); });
  const auto shows = [&](const std::string& line) {
    for (int i = 0; i < 60'000; ++i) {
      for (int row = 1; row <= kPrintAreaRows; ++row) {
        if (run_.TrimmedRow(row) == line) return true;
      }
      std::this_thread::sleep_for(1ms);
    }
    return false;
  };
  const auto taken = [&] {
    for (int i = 0; i < 60'000 && !run_.platform.keys().Empty(); ++i) std::this_thread::sleep_for(1ms);
    return run_.platform.keys().Empty();
  };
  // Waits until the fourth question line is on screen, i.e. the asker has reached the SID
  // question.
  EXPECT_TRUE(shows(kQuestionLines[3]));
  // Two keys it does not accept, taken one after the other: by the time the
  // second is gone, one that had moved on would show the table question.
  run_.PressKeys("x");
  EXPECT_TRUE(taken());
  run_.PressKeys("y");
  EXPECT_TRUE(taken());
  // Row 6 still blank means no line of the table question has been printed yet.
  EXPECT_EQ(run_.TrimmedRow(6), "") << "the table question came without an answer";
  run_.PressKeys("2");
  EXPECT_TRUE(shows(kQuestionLines[8]));
  run_.PressKeys("3");
  // After "3" answers the table question, Ask returns, so the join does not hang.
  asker.join();
  EXPECT_EQ(program_.sid_model, "2");
  EXPECT_EQ(program_.table_variant, "3");
}

}  // namespace
}  // namespace tornavex
