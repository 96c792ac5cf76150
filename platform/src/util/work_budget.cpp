#include "util/work_budget.h"

#include "util/limits.h"
#include "util/memory_budget.h"

namespace zeph {

namespace {

// One playback at a time per thread: the counter lives with the thread.
thread_local WorkState t_work;

}  // namespace

WorkState &ThreadWork() { return t_work; }

bool ChargeWork(uint64_t units) { return ChargeWorkTo(t_work, units); }

uint64_t ChargeWorkSteps(uint64_t count, uint64_t checked, uint64_t unchecked) {
    WorkState &w = t_work;
    if (!w.active) return count;
    if (w.left == 0) return 0;
    const uint64_t step = checked + unchecked;
    if (step == 0) return count;
    // Steps after which some budget is left: each takes `step` units.
    const uint64_t whole = (w.left - 1) / step;
    if (count <= whole) {
        w.left -= count * step;
        return count;
    }
    w.left -= whole * step;
    // What is left (at most one step's worth) is spent by the next step,
    // which is taken when its checked charge is granted.
    const bool taken = w.left > checked;
    w.left = 0;
    return whole + (taken ? 1 : 0);
}

bool WorkSpent() { return t_work.active && t_work.left == 0; }

WorkTally::WorkTally() : active_(t_work.active), left_(t_work.left) {
    t_work.active = true;
    t_work.left = UINT64_MAX;
}

WorkTally::~WorkTally() {
    t_work.active = active_;
    t_work.left = left_;
}

uint64_t WorkTally::Units() const { return UINT64_MAX - t_work.left; }

PlaybackWork::PlaybackWork(uint64_t pixels) : outer_(!t_work.active) {
    if (!outer_) return;
    const PlaybackLimits &l = CurrentPlaybackLimits();
    uint64_t budget = 0;
    if (!CheckedMul(pixels, l.workPerPixel, &budget) || !CheckedAdd(budget, l.workBase, &budget))
        budget = UINT64_MAX;
    t_work.active = l.workPerPixel != 0 || l.workBase != 0;
    t_work.left = budget;
    OpenMemoryBudget(l.memoryBytes);
}

PlaybackWork::~PlaybackWork() {
    if (!outer_) return;
    t_work = WorkState{};
    CloseMemoryBudget();
}

}  // namespace zeph
