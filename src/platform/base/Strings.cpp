/*
 * Formats printf-style into a std::string. It tries a 256-byte stack buffer first and formats a
 * second time, into an exactly sized string, only when the result does not fit.
 */
#include "platform/base/Strings.h"

#include <cstdio>

namespace base {

std::string vstringf(const char* format, va_list args) {
    va_list copy;
    // The first pass consumes its va_list, so it works on a copy and leaves args intact for the
    // second pass.
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    // For a 300-character result, n is 300: the string holds 300 chars and the size passed is 301,
    // leaving room for the terminator at the string's end.
    std::string out(static_cast<size_t>(n), '\0');
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

std::string stringf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = vstringf(format, args);
    va_end(args);
    return out;
}

}  // namespace base
