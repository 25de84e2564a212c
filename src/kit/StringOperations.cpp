/*
 * Drops carriage returns and line feeds byte by byte and keeps every other byte.
 */
#include "kit/StringOperations.h"

std::string noLineBreak(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n') out.push_back(c);
    }
    return out;
}
