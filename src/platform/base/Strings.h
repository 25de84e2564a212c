#pragma once
#include <cstdarg>
#include <string>
#include <string_view>

namespace base {

// printf into a std::string (C semantics: "%ld", "%d", "%.0f" round half to even, ...).
std::string stringf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string vstringf(const char* format, va_list args);

}  // namespace base
