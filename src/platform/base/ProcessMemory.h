#pragma once
#include <cstddef>

namespace base {

// The allocator's setting for the process, called once at start (before threads begin). Blocks
// of 1 MiB and more (reply buffers, pictures, the storage of large lists) are mapped on their
// own and go back to the system when freed: otherwise the allocator's own threshold rises to
// the largest block freed so far (up to 32 MiB), such blocks come from the heap, and a burst of
// large replies leaves the process that much larger after it has given every byte back.
void returnLargeBlocksToTheSystem();

// The process's resident memory now and at its peak (0 when the system does not say), and a
// fresh start for the peak (false when it cannot be reset): for benches and the run's figures.
size_t residentBytes();
size_t peakResidentBytes();
bool resetPeakResident();

}  // namespace base
