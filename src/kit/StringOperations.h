#pragma once
#include <string>
#include <string_view>

// The NSString(Operations) category: a copy of the text with every "\r" and every "\n"
// removed, so comment texts measure as one line.
std::string noLineBreak(std::string_view text);
