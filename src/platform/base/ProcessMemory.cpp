#include "platform/base/ProcessMemory.h"

#include <cstdio>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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
        if (std::strncmp(line, key, length) == 0 && line[length] == ':') {
            unsigned long long kib = 0;
            if (std::sscanf(line + length + 1, "%llu", &kib) == 1) bytes = static_cast<size_t>(kib) * 1024;
            break;
        }
    }
    std::fclose(file);
    return bytes;
}

}  // namespace

void returnLargeBlocksToTheSystem() {
#if defined(__GLIBC__)
    // Setting the threshold also stops glibc from raising it by itself.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

size_t residentBytes() { return processMemoryStatusBytes("VmRSS"); }

size_t peakResidentBytes() { return processMemoryStatusBytes("VmHWM"); }

bool resetPeakResident() {
    FILE* file = std::fopen("/proc/self/clear_refs", "w");
    if (!file) return false;
    const bool written = std::fputs("5", file) >= 0;
    return std::fclose(file) == 0 && written;
}

}  // namespace base
