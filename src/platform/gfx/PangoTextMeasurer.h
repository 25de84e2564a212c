#pragma once
#include <cstddef>
#include <memory>

#include "platform/gfx/TextMeasurer.h"

namespace gfx {

// Measures with pango over fontconfig, the same layout rules the Context draws with.
// Row heights ask for the same texts again and again, so results are kept in an LRU cache
// keyed by the attributed text (text, runs, paragraph style) and the container. One mutex
// guards the pango objects and the cache: safe from any thread, one measurement at a time.
class PangoTextMeasurer : public TextMeasurer {
public:
    explicit PangoTextMeasurer(std::size_t cacheCapacity = 4096);
    ~PangoTextMeasurer() override;

    FontMetrics fontMetrics(const Font& font) override;
    Rect caretRect(const AttributedString& text, const TextContainer& container, std::size_t index) override;
    std::size_t caretIndexAtPoint(const AttributedString& text, const TextContainer& container, Point point) override;
    LineStart lineStartAbove(const AttributedString& text, const TextContainer& container, double y) override;

    void clearCache();
    std::size_t cachedCount() const;

protected:
    TextMetrics measureLaidOut(const AttributedString& text, const TextContainer& container) override;
    TextMetrics measureLaidOutWithin(const AttributedString& text, const TextContainer& container,
                                     double maxHeight) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace gfx
