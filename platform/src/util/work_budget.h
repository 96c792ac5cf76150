// The work budget of a playback: every primitive charges what it costs
// (pixels painted, spans gathered, scan lines converted, records walked) to
// the playback running on its thread, and the players stop walking records
// once it is spent, as the platform skips what it cannot draw.  Outside a
// playback nothing is counted.
#pragma once
#include <cstdint>

#include "zephwin.h"

namespace zeph {

// The work counter of the playback running on a thread.
struct WorkState {
    bool active = false;
    uint64_t left = 0;
};

// This thread's counter: its address stays the same for the thread's life,
// so a caller that charges many small amounts (a span, a row) looks it up
// once and charges through ChargeWorkTo.
WorkState &ThreadWork();

// Charges `units` to `w`; false once its budget is spent.
inline bool ChargeWorkTo(WorkState &w, uint64_t units) {
    if (!w.active) return true;
    if (w.left <= units) {
        w.left = 0;
        return false;
    }
    w.left -= units;
    return true;
}

// Charges `units` of work; false once the running playback's budget is spent.
bool ChargeWork(uint64_t units);
// Charges up to `count` steps that each charge `checked` units, ending the
// steps when refused, and then `unchecked` units, whatever they leave: what
// that many calls of ChargeWork would do, at once.  Returns the steps taken.
uint64_t ChargeWorkSteps(uint64_t count, uint64_t checked, uint64_t unchecked);
// Whether the running playback's budget is spent (false outside a playback).
bool WorkSpent();

// Sets the running playback's budget aside while it lives and counts the
// units charged meanwhile, refusing none: what one piece of work costs,
// measured once so that each repetition of it can be charged the same.
class WorkTally {
public:
    WorkTally();
    ~WorkTally();
    WorkTally(const WorkTally &) = delete;
    WorkTally &operator=(const WorkTally &) = delete;
    uint64_t Units() const;

private:
    bool active_;
    uint64_t left_;
};

// Pixels of the surface selected into a DC (0 for none): what a playback's
// budget is sized from.  Defined by the DC layer.
uint64_t SurfacePixelsOf(HDC dc);

// Opens the budgets of a playback onto a surface of `pixels` pixels for its
// lifetime, its work and its memory (util/memory_budget.h); a playback
// inside another (a metafile drawn by a record) shares the outer one's.
class PlaybackWork {
public:
    explicit PlaybackWork(uint64_t pixels);
    ~PlaybackWork();
    PlaybackWork(const PlaybackWork &) = delete;
    PlaybackWork &operator=(const PlaybackWork &) = delete;

private:
    bool outer_;
};

}  // namespace zeph
