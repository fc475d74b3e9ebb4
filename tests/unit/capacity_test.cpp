#include "converter/capacity.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace tornavex {
namespace {

TEST(TrackSizeTest, SizeRule) {
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float frames;
    float rate;
    std::int32_t size;
  };
  const std::vector<Case> cases = {
      {44100, 44100, 15638},
      {100000, 44100, 35461},
      {1, 8000, 2},
      {2'822'401, 44100, 1'000'833},
      // 8547.0003 rounds to the whole single 8547.0 before rounding up.
      {24103, 44100, 8547},
      {26'460'000, 44100, 9'382'800},
      {0, 44100, 0},
      {0, 0, 0},
      {1, 0, 0},
      {kInfinity, 44100, 0},
      {kNaN, 44100, 0},
      {-10, 8000, -19},
      {1e30f, 1, std::numeric_limits<std::int32_t>::max()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrackSize(c.frames, c.rate), c.size) << c.frames << " frames at " << c.rate;
  }
}

std::vector<Track> Tracks(const std::vector<std::pair<float, float>>& frames_and_rates) {
  std::vector<Track> tracks;
  for (const auto& [frames, rate] : frames_and_rates) {
    Track track;
    track.sample_frames = frames;
    track.sample_rate = rate;
    tracks.push_back(track);
  }
  return tracks;
}

TEST(CapacityTest, WholeSecondsBoundaryForEveryTrackCount) {
  EXPECT_TRUE(SelectionFits(0, {}));
  for (int count = 1; count <= kMaxTracks; ++count) {
    // Track 1 takes what the others leave of the total; each other takes 1 s.
    for (const int total : {1072, 1073}) {
      std::vector<std::pair<float, float>> frames_and_rates(static_cast<std::size_t>(count),
                                                            {8000.0f, 8000.0f});
      frames_and_rates[0].first = static_cast<float>((total - count + 1) * 8000);
      const std::vector<Track> tracks = Tracks(frames_and_rates);
      EXPECT_EQ(SelectionFits(static_cast<float>(total), tracks), total == 1072)
          << count << " tracks, " << total;
    }
  }
}

TEST(CapacityTest, SizesMustFitAsWellAsWholeSeconds) {
  const float room_for_one = TrackDataRoom(1);
  EXPECT_EQ(room_for_one, 16'777'136.0f);
  // 16,777,136 frames at 15638 Hz are 1072.8 s and exactly the room.
  EXPECT_TRUE(SelectionFits(1072, Tracks({{room_for_one, 15638.0f}})));
  EXPECT_FALSE(SelectionFits(1072, Tracks({{room_for_one + 1, 15638.0f}})));
  // An empty track after tracks that fill the room would start at 16 MiB,
  // an address the directory's 24 bits cannot hold.
  const float room_for_two = TrackDataRoom(2);
  EXPECT_TRUE(SelectionFits(1072, Tracks({{0.0f, 15638.0f}, {room_for_two, 15638.0f}})));
  EXPECT_FALSE(SelectionFits(1072, Tracks({{room_for_two, 15638.0f}, {0.0f, 15638.0f}})));
  // Fourteen tracks of 76.9 s: 1064 whole seconds fit, 14 x 1,202,563 bytes do not.
  EXPECT_FALSE(SelectionFits(1064, Tracks(std::vector<std::pair<float, float>>(14, {615'200.0f, 8000.0f}))));
  EXPECT_TRUE(SelectionFits(1064, Tracks(std::vector<std::pair<float, float>>(14, {608'000.0f, 8000.0f}))));
}

}  // namespace
}  // namespace tornavex
