#pragma once
#include <string>
#include <string_view>
#include <utility>

namespace gfx {

enum class FontWeight { Regular, Bold };

// A font request: the name screens use (empty for the system font), a size in points and a
// weight. Names map by a fixed table to installed families; fontconfig supplies glyphs a
// family lacks (Chinese in a Latin face comes from Noto Sans CJK).
//
//   system, "PingFang SC", "HiraKakuProN-W3", "FZKaTong-M19S",
//   "HYHeiLiZhiTiJ"                          → Noto Sans CJK SC
//   "Helvetica", "HelveticaNeue", "Arial"…   → Liberation Sans, DejaVu Sans, Noto Sans CJK SC
//   "CourierNewPSMT", "Courier"…             → Liberation Mono, DejaVu Sans Mono, Noto Sans Mono CJK SC
//   "Helvetica-Bold" and other "-Bold…" names also set the bold weight.
//   Any other name is handed to fontconfig as is, with Noto Sans CJK SC behind it.
class Font {
public:
    Font() = default;  // the system font at 17 pt, the platform's label default

    static Font system(double size) { return Font({}, size, FontWeight::Regular); }
    static Font boldSystem(double size) { return Font({}, size, FontWeight::Bold); }
    static Font named(std::string_view name, double size);
    // What attributed text without a font attribute uses (the platform's: Helvetica 12).
    static Font defaultAttributed() { return named("Helvetica", 12); }

    const std::string& name() const { return name_; }
    double size() const { return size_; }
    FontWeight weight() const { return weight_; }
    bool isBold() const { return weight_ == FontWeight::Bold; }
    bool isSystem() const { return name_.empty(); }

    Font withSize(double size) const { return Font(name_, size, weight_); }
    Font withWeight(FontWeight weight) const { return Font(name_, size_, weight); }

    // Comma-separated installed families, in order of preference.
    std::string families() const;

    // Metrics through the current text measurer.
    double lineHeight() const;
    double ascender() const;
    double descender() const;  // positive, below the baseline

    friend bool operator==(const Font&, const Font&) = default;
    std::string key() const;  // "name|size|weight", for caches

private:
    Font(std::string name, double size, FontWeight weight)
        : name_(std::move(name)), size_(size), weight_(weight) {}
    std::string name_;
    double size_ = 17;
    FontWeight weight_ = FontWeight::Regular;
};

}  // namespace gfx
