#include "platform/gfx/TextMeasurer.h"

#include <atomic>
#include <mutex>

#include "platform/gfx/PangoTextMeasurer.h"
#include "platform/gfx/internal/LaidOut.h"

namespace gfx {

namespace {
std::mutex& measurerMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<TextMeasurer>& measurerSlot() {
    static std::shared_ptr<TextMeasurer> slot;
    return slot;
}
std::atomic<std::uint64_t> gLaidOutBytes{0};
}  // namespace

namespace detail {
void countLaidOutBytes(std::size_t bytes) { gLaidOutBytes.fetch_add(bytes, std::memory_order_relaxed); }
}  // namespace detail

std::uint64_t TextMeasurer::laidOutBytes() { return gLaidOutBytes.load(std::memory_order_relaxed); }

std::shared_ptr<TextMeasurer> TextMeasurer::current() {
    std::lock_guard<std::mutex> lock(measurerMutex());
    auto& slot = measurerSlot();
    if (!slot) slot = std::make_shared<PangoTextMeasurer>();
    return slot;
}

void TextMeasurer::setCurrent(std::shared_ptr<TextMeasurer> measurer) {
    std::lock_guard<std::mutex> lock(measurerMutex());
    measurerSlot() = std::move(measurer);
}

int laidOutLineLimit(int maxLines) { return maxLines <= 0 || maxLines > kMaxLaidOutLines ? kMaxLaidOutLines : maxLines; }

AttributedString laidOutPart(const AttributedString& text) {
    if (text.length() <= kMaxLaidOutUnits) return text;
    AttributedString part = text.prefix(kMaxLaidOutUnits - 1);
    const std::size_t last = part.length() == 0 ? 0 : part.length() - 1;
    part.append("\xE2\x80\xA6", text.fontAt(last), text.colorAt(last));
    return part;
}

TextMetrics TextMeasurer::measure(const AttributedString& text, const TextContainer& container) {
    TextContainer laidOut = container;
    laidOut.maxLines = laidOutLineLimit(container.maxLines);
    if (text.length() <= kMaxLaidOutUnits) return measureLaidOut(text, laidOut);
    TextMetrics m = measureLaidOut(laidOutPart(text), laidOut);
    m.truncated = true;
    return m;
}

Size TextMeasurer::boundingSize(std::string_view text, const Font& font, double width, int maxLines,
                                LineBreakMode mode) {
    AttributedString s(text, font);
    ParagraphStyle style;
    style.lineBreakMode = mode;
    s.setParagraphStyle(style);
    return measure(s, TextContainer{width, maxLines}).size;
}

Size TextMeasurer::boundingSize(const AttributedString& text, double width, int maxLines) {
    return measure(text, TextContainer{width, maxLines}).size;
}

Size TextMeasurer::singleLineSize(std::string_view text, const Font& font) {
    return measure(AttributedString(text, font), TextContainer{}).size;
}

}  // namespace gfx
