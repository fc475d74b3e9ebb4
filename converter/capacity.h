// The room a track takes in the image (the size rule) and whether a
// selection fits the image (the capacity test). The rules are pure functions
// of track values, so tests and the fuzz target need no platform.
#pragma once

#include <cstdint>
#include <span>

#include "converter/program.h"

namespace tornavex {

// The bytes a track of this many frames at this rate takes at 15,638 Hz.
std::int32_t TrackSize(float sample_frames, float sample_rate);

// The room the image leaves for track data after the directory of N tracks.
float TrackDataRoom(int track_count);

// True when the whole seconds of all tracks, and the tracks' sizes in the
// image, both fit in the room; tracks holds the N tracks of the selection.
bool SelectionFits(float total_seconds, std::span<const Track> tracks);

// Runs after every header has been read: ends the run when the selection
// does not fit.
void CheckCapacity(Program& program);

}  // namespace tornavex
