#pragma once
#include <cstddef>

namespace base {

// The allocator's setting for the process, called once at start, so that memory freed goes
// back to the system rather than staying resident with the allocator:
//  - blocks of 4 MiB and more are mapped on their own and unmapped when freed (as glibc comes,
//    its mmap threshold rises to the largest block freed so far, up to 32 MiB, so a large
//    reply's buffers came from the heap and stayed there); drawing buffers of a screen (a frame
//    at 750 x 1334 is 4 MB) stay below it and are reused rather than mapped afresh every frame;
//  - a heap keeps at most 8 MiB free at its top (glibc would let it keep up to 64 MiB, and
//    malloc_trim cannot shorten the top of a thread's heap);
//  - at most 4 arenas: each thread of the worker pool (up to 64) would otherwise get an arena of
//    its own, each keeping what was freed in it (bench/app/bench_tour_memory: nine tours
//    climbed 61 MiB as glibc comes, 43 MiB with this setting).
void configureAllocator();

// After a large block was freed (a reply buffer): the allocator's free memory goes back to the
// system soon, on a pool worker (malloc_trim; requests made while one is pending share it).
// Without it the freed pages stay resident, and the next large block, which the freed one is
// too small to hold, takes fresh ones. Off (setReturnsFreedMemory(false)) it does nothing.
void returnFreedMemorySoon();
void setReturnsFreedMemory(bool on);

// The process's resident memory now and at its peak (0 when the system does not say), and a
// fresh start for the peak (false when it cannot be reset): for benches and the run's figures.
size_t residentBytes();
size_t peakResidentBytes();
bool resetPeakResident();

}  // namespace base
