#pragma once
#include <cstdio>
#include <cstdlib>

// A broken invariant aborts: libFuzzer reports it as a crash with the input that caused it,
// and a seed test dies with the message.
inline void zgbFuzzCheck(bool ok, const char* target, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", target, what);
        std::abort();
    }
}
