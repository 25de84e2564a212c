/*
 * Tunes glibc's allocator, schedules malloc_trim on a pool worker, and reads resident memory
 * figures from /proc. A pending flag merges trim requests made before the scheduled trim starts
 * into one task, and a second flag turns scheduling off. On non-glibc builds the allocator calls
 * compile to nothing.
 */
#include "platform/base/ProcessMemory.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/base/DispatchQueue.h"

namespace base {
namespace {

// A "kB" line of /proc/self/status, in bytes.
size_t processMemoryStatusBytes(const char* key) {
    FILE* file = std::fopen("/proc/self/status", "r");
    if (!file) return 0;
    char line[256];
    size_t bytes = 0;
    const size_t length = std::strlen(key);
    while (std::fgets(line, sizeof line, file)) {
        // The key must be followed directly by ':', so "VmRSS" does not match a longer key that
        // begins with it.
        if (std::strncmp(line, key, length) == 0 && line[length] == ':') {
            unsigned long long kib = 0;
            if (std::sscanf(line + length + 1, "%llu", &kib) == 1) bytes = static_cast<size_t>(kib) * 1024;
            break;
        }
    }
    std::fclose(file);
    return bytes;
}

std::atomic<bool> gReturnsFreedMemory{true};
std::atomic<bool> gTrimPending{false};

}  // namespace

void returnFreedMemorySoon() {
#if defined(__GLIBC__)
    // exchange sets the flag and reports whether it was already set, so only the first caller
    // submits a task.
    if (!gReturnsFreedMemory.load(std::memory_order_relaxed) || gTrimPending.exchange(true)) return;
    WorkerPool::shared().submit([] {
        // Cleared first: a block freed while this trim runs asks for another.
        gTrimPending = false;
        malloc_trim(0);
    });
#endif
}

void setReturnsFreedMemory(bool on) { gReturnsFreedMemory = on; }

void configureAllocator() {
#if defined(__GLIBC__)
    // Setting either also stops glibc from raising them by itself.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 8 << 20);
    mallopt(M_ARENA_MAX, 4);
#endif
}

size_t residentBytes() { return processMemoryStatusBytes("VmRSS"); }

size_t peakResidentBytes() { return processMemoryStatusBytes("VmHWM"); }

bool resetPeakResident() {
    FILE* file = std::fopen("/proc/self/clear_refs", "w");
    if (!file) return false;
    // Writing "5" to clear_refs resets the kernel's peak resident figure (VmHWM); success needs
    // both the write and the close to succeed.
    const bool written = std::fputs("5", file) >= 0;
    return std::fclose(file) == 0 && written;
}

}  // namespace base
