#include "platform/gfx/TextMeasurer.h"

#include <mutex>

#include "platform/gfx/PangoTextMeasurer.h"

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
}  // namespace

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
