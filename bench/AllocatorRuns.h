#pragma once
// The memory benches run once per allocator setting, each in a process of its own (an
// allocator's setting and what it keeps cannot be undone within one):
//   kept    glibc as it comes
//   app     as the app sets it (base::configureAllocator) and freed memory given back after a
//           large reply buffer
//   mapped  every block of 1 MiB and more mapped on its own
// ZGB_BENCH_ALLOCATOR=<name> runs one of them.

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/ProcessMemory.h"

namespace bench_memory {

// The setting this process runs with; empty when none was chosen.
inline std::string chosenAllocator() {
    const char* name = std::getenv("ZGB_BENCH_ALLOCATOR");
    return name ? name : "";
}

// Runs this program again for each setting, one after the other; nonzero when one failed.
inline int runEachAllocator(char** argv) {
    int status = 0;
    for (const char* name : {"kept", "app", "mapped"}) {
        std::printf("\n---- allocator: %s\n", name);
        std::fflush(stdout);
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("ZGB_BENCH_ALLOCATOR", name, 1);
            ::execv("/proc/self/exe", argv);
            std::_Exit(127);
        }
        int childStatus = 0;
        if (child < 0 || ::waitpid(child, &childStatus, 0) < 0 || childStatus != 0) status = 1;
    }
    return status;
}

inline void applyAllocator(const std::string& name) {
    base::setReturnsFreedMemory(name == "app");
    if (name == "app") base::configureAllocator();
    if (name == "mapped") mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

}  // namespace bench_memory
