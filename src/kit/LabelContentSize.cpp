/*
 * Measures a label's text as an attributed string carrying its font, colour, alignment and
 * line-break mode, wrapped at the label's current frame width.
 */
#include "kit/LabelContentSize.h"

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Label.h"

gfx::Size contentSize(const ui::Label& label) {
    gfx::AttributedString text(label.text(), label.font(), label.textColor());
    gfx::ParagraphStyle paragraph;
    paragraph.alignment = label.textAlignment();
    paragraph.lineBreakMode = label.lineBreakMode();
    text.setParagraphStyle(paragraph);
    return gfx::TextMeasurer::current()->boundingSize(text, label.frame().width());
}
