#pragma once
#include <cstdint>
#include <functional>

namespace ui::transition {

// Screen transitions (push, pop, present, dismiss, tab switches, a new window root) that
// have started and not yet ended. Each ends when the clock reaches its duration, or in a
// later turn of the run loop when the duration is 0. Every operation that starts a new one
// first calls finishPending(), so a transition never begins on top of an unfinished one.
using Id = std::uint64_t;

// Ends every unfinished transition now, oldest first (including ones that an ending one
// started).
void finishPending();
// Registers a transition whose `finish` runs `seconds` from now on the clock (0: in a later
// turn) or when finishPending() runs, whichever comes first.
Id start(double seconds, std::function<void()> finish);
// Registers an open-ended transition (an interactive pop following a finger): `finish` runs
// only through finishPending().
Id startOpen(std::function<void()> finish);
// Forgets a transition without running its finish.
void drop(Id id);
bool isPending(Id id);
bool anyPending();

}  // namespace ui::transition
