/*
 * Maps the font names screens ask for to comma-separated family lists and derives a bold weight
 * from the name. named lower-cases the name and checks the fixed table; a name not in the table is
 * read for weight words after its last dash. families tries the whole lowered name, then the part
 * before the last dash, and otherwise passes the name on with the CJK family behind it. The metric
 * accessors ask the current TextMeasurer, and key builds a cache string from name, size and
 * weight.
 */
#include "platform/gfx/Font.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/gfx/TextMeasurer.h"

namespace gfx {

namespace {

constexpr const char* kFontFamiliesCJK = "Noto Sans CJK SC";
constexpr const char* kFontFamiliesSans = "Liberation Sans,DejaVu Sans,Noto Sans CJK SC";
constexpr const char* kFontFamiliesMono = "Liberation Mono,DejaVu Sans Mono,Noto Sans Mono CJK SC";

struct FontFamilyEntry {
    const char* name;  // lower case
    const char* families;
};

// The names screens ask for, mapped to what is installed here.
const FontFamilyEntry kFontFamilyTable[] = {
    {"helvetica", kFontFamiliesSans},      {"helveticaneue", kFontFamiliesSans},
    {"helvetica neue", kFontFamiliesSans}, {"arial", kFontFamiliesSans},
    {"arialmt", kFontFamiliesSans},        {"couriernewpsmt", kFontFamiliesMono},
    {"couriernew", kFontFamiliesMono},     {"courier new", kFontFamiliesMono},
    {"courier", kFontFamiliesMono},        {"menlo", kFontFamiliesMono},
    {"hirakakupron-w3", kFontFamiliesCJK}, {"hirakakupron-w6", kFontFamiliesCJK},
    {"fzkatong-m19s", kFontFamiliesCJK},   {"hyheilizhitij", kFontFamiliesCJK},
    {"pingfang sc", kFontFamiliesCJK},     {"pingfangsc", kFontFamiliesCJK},
    {"stheitisc", kFontFamiliesCJK},       {"heiti sc", kFontFamiliesCJK},
};

// Each byte goes through unsigned char, since std::tolower is undefined for negative values other
// than EOF.
std::string fontLower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Exact match only, so callers pass an already lower-cased name.
const char* fontTableLookup(const std::string& lower) {
    for (const auto& e : kFontFamilyTable) {
        if (lower == e.name) return e.families;
    }
    return nullptr;
}

// A substring test: "demibold" or "extrabold" count as bold because they contain "bold".
bool fontSuffixIsBold(const std::string& suffix) {
    for (const char* w : {"bold", "heavy", "black", "semibold", "medium", "w6"}) {
        if (suffix.find(w) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

Font Font::named(std::string_view name, double size) {
    const std::string lower = fontLower(name);
    FontWeight weight = FontWeight::Regular;
    // A table name never takes its weight from a suffix; only the W6 entry is bold.
    // "Helvetica-Bold" is not in the table, and its suffix "bold" makes it Bold.
    if (!fontTableLookup(lower)) {
        const auto dash = lower.rfind('-');
        if (dash != std::string::npos && fontSuffixIsBold(lower.substr(dash + 1))) weight = FontWeight::Bold;
    } else if (lower == "hirakakupron-w6") {
        weight = FontWeight::Bold;
    }
    // The name keeps its original case; only lookups use the lowered copy.
    return Font(std::string(name), size, weight);
}

std::string Font::families() const {
    if (name_.empty()) return kFontFamiliesCJK;
    const std::string lower = fontLower(name_);
    if (const char* f = fontTableLookup(lower)) return f;
    const auto dash = lower.rfind('-');
    if (dash != std::string::npos) {
        // "Helvetica-Bold" misses the table whole, but its stem "helvetica" maps to the sans list.
        if (const char* f = fontTableLookup(lower.substr(0, dash))) return f;
    }
    // Unknown: let fontconfig try the name, with the CJK family behind it. Commas would
    // split the list, so they go.
    std::string cleaned = name_;
    std::replace(cleaned.begin(), cleaned.end(), ',', ' ');
    // The CJK family asked by its own name is that family alone (the same fonts, one name).
    if (lower == fontLower(kFontFamiliesCJK)) return kFontFamiliesCJK;
    return cleaned + "," + kFontFamiliesCJK;
}

double Font::lineHeight() const { return TextMeasurer::current()->fontMetrics(*this).lineHeight; }

double Font::ascender() const { return TextMeasurer::current()->fontMetrics(*this).ascender; }

double Font::descender() const { return TextMeasurer::current()->fontMetrics(*this).descender; }

std::string Font::key() const {
    char buf[64];
    // %.17g writes enough digits to round-trip a double, so sizes that differ give different keys;
    // the weight is its enum value, for example "Arial|12|0".
    std::snprintf(buf, sizeof buf, "|%.17g|%d", size_, static_cast<int>(weight_));
    return name_ + buf;
}

}  // namespace gfx
