/*
 * Checks ListTracks, which prints one row per track from row 3, then a dashes row and a row with
 * the byte total, and stores each track's size. The fixture adds tracks with a title made from the
 * base name, a duration text, a frame count and a sample rate. The tests read the printed rows
 * back by fixed columns.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "converter/command_line_split.h"
#include "converter/program.h"
#include "converter/track_list.h"
#include "tests/support/in_memory.h"

namespace tornavex {
namespace {

using testing::InMemoryPlatform;

class TrackListTest : public ::testing::Test {
 protected:
  // Track numbers start at 1: the count is raised first, and the new count picks the track to
  // fill.
  void AddTrack(const std::string& base_name, const std::string& duration, float frames, float rate) {
    Track& track = program_.track(++program_.track_count);
    track.base_name = base_name;
    track.title = TitleFromBaseName(base_name);
    track.duration = duration;
    track.sample_frames = frames;
    track.sample_rate = rate;
  }

  InMemoryPlatform run_;
  Program program_{run_.platform};
  // The dashes and the total begin after 60 blanks, in column 61.
  const std::string blanks_ = std::string(60, ' ');
};

TEST_F(TrackListTest, NoTracks) {
  ListTracks(program_);
  EXPECT_EQ(run_.TrimmedRow(3), blanks_ + "---------");
  EXPECT_EQ(run_.TrimmedRow(4), blanks_ + "        0 Bytes");
  EXPECT_EQ(run_.platform.screen().cursor_row(), 5);
  EXPECT_EQ(run_.platform.screen().cursor_column(), 1);
}

TEST_F(TrackListTest, OneTrack) {
  AddTrack("01 Intro", "10:00", 26'460'000, 44100);
  ListTracks(program_);
  EXPECT_EQ(run_.Row(3), "  01 Intro                          10:00   8 Bit, 15638 Hz   9382800 Bytes     ");
  EXPECT_EQ(run_.TrimmedRow(4), blanks_ + "---------");
  EXPECT_EQ(run_.TrimmedRow(5), blanks_ + "  9382800 Bytes");
  EXPECT_EQ(program_.track(1).size, 9'382'800);
  EXPECT_EQ(run_.platform.screen().cursor_row(), 6);
}

TEST_F(TrackListTest, FourteenTracksWithSizesRightAligned) {
  struct Row {
    float frames;
    float rate;
    std::string field;
  };
  // The expected sizes are frames × 15638 ÷ rate, rounded up. For example, 100000 frames at 44100
  // Hz give 35460.3, shown as 35461, and -10 frames at 8000 Hz give -19.5, shown as -19. Zero
  // frames at rate 0 still show 0.
  const std::vector<Row> rows = {
      {44100, 44100, "    15638"},  {100000, 44100, "    35461"},
      {1, 8000, "        2"},       {2'822'401, 44100, "  1000833"},
      {24103, 44100, "     8547"},  {0, 44100, "        0"},
      {0, 0, "        0"},          {-10, 8000, "      -19"},
      {441000, 44100, "   156380"}, {8000, 8000, "    15638"},
      {4000, 8000, "     7819"},    {3, 8000, "        6"},
      {16000, 8000, "    31276"},   {80000, 8000, "   156380"},
  };
  std::int32_t total = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    AddTrack("Track " + std::to_string(i + 1), "00:01", rows[i].frames, rows[i].rate);
  }
  ListTracks(program_);

  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    const std::string row = run_.Row(2 + number);
    SCOPED_TRACE("track " + std::to_string(number));
    // Fixed columns: the number in 0–4 with a leading zero below 10, the title in 5–33, the
    // duration from 36 and the format from 44. The size is right-aligned in 60–68, followed by "
    // Bytes" padded to 80.
    EXPECT_EQ(row.substr(0, 5), (number < 10 ? "  0" : "  ") + std::to_string(number) + " ");
    EXPECT_EQ(row.substr(5, 29), program_.track(number).title);
    EXPECT_EQ(row.substr(36, 5), "00:01");
    EXPECT_EQ(row.substr(44, 15), "8 Bit, 15638 Hz");
    EXPECT_EQ(row.substr(60, 9), rows[i].field);
    EXPECT_EQ(row.substr(69), " Bytes     ");
    total += program_.track(number).size;
  }
  // The zero sizes are left out of this sum, and the size of -19 lowers it.
  EXPECT_EQ(total, 15638 + 35461 + 2 + 1000833 + 8547 - 19 + 156380 + 15638 + 7819 + 6 + 31276 + 156380);
  EXPECT_EQ(run_.TrimmedRow(17), blanks_ + "---------");
  EXPECT_EQ(run_.TrimmedRow(18), blanks_ + "  " + std::to_string(total) + " Bytes");
  // The cursor lands on the blank row under the total.
  EXPECT_EQ(run_.TrimmedRow(19), "");
  EXPECT_EQ(run_.platform.screen().cursor_row(), 19);
}

}  // namespace
}  // namespace tornavex
