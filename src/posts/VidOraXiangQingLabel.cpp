/*
 * Sets a comment label's text and returns the height it needs. The comment is measured at screen
 * width − 98 with 3-point line spacing. It is shown whole when it fits in four lines, when it is
 * already opened, or when it is short. Otherwise it is cut to a screen-dependent number of UTF-16
 * units and followed by a grey expand suffix. Touches are passed to CommentTapReporter along with
 * a tap count.
 */
#include "posts/VidOraXiangQingLabel.h"

#include "kit/ColorHex.h"
#include "kit/ZingboFont.h"
#include "platform/base/Text.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Device.h"
#include "platform/ui/Touch.h"

namespace {

double labelTextHeight(const gfx::AttributedString& text) {
    return gfx::TextMeasurer::current()->boundingSize(text, VidOraXiangQingLabel::getLabelWidth()).height;
}


}  // namespace

VidOraXiangQingLabel::VidOraXiangQingLabel(const gfx::Rect& frame) : ui::Label(frame) {
    setTextColor(colorWithHex(0x595757));
    setFont(getFont(2));
    setNumberOfLines(0);
    setBackgroundColor(gfx::Color::clear());
    setUserInteractionEnabled(true);
}

double VidOraXiangQingLabel::getLabelWidth() { return ui::Device::screenSize().width - 98; }

gfx::AttributedString VidOraXiangQingLabel::getLabelSetting(const std::string& text, std::uint32_t color) {
    gfx::AttributedString styled(text, getFont(2), colorWithHex(color));
    gfx::ParagraphStyle paragraph;
    paragraph.lineSpacing = 3;
    paragraph.lineBreakMode = gfx::LineBreakMode::CharWrap;
    styled.setParagraphStyle(paragraph);
    return styled;
}

// One line is measured from a sample string in the same style, so the value follows the font.
double VidOraXiangQingLabel::getOneLineHeight() { return labelTextHeight(getLabelSetting("测试一行的高度", 0x595757)); }

double VidOraXiangQingLabel::adjustHeight(double h) {
    const double line = getOneLineHeight();
    // A height more than 1 point away from one line gains 3 points, while a single line (within
    // ±1) stays as measured. With a 17-point line, 17.5 stays 17.5 and 40 becomes 43.
    if (h - 1 > line) h += 3;
    if (h + 1 < line) h += 3;
    return h;
}

std::size_t VidOraXiangQingLabel::foldLength(double longSide) {
    // Screens between the known phones take the count of the next smaller one.
    if (longSide < 667) return 49;
    // A long side from 667 up to 735 gives 67, and 736 or more gives 80; for example, 568 gives
    // 49.
    if (longSide < 736) return 67;
    return 80;
}

double VidOraXiangQingLabel::updateView() {
    // What a label lays out of the comment (gfx::laidOutSource): a long one costs that, not itself.
    const std::string text(gfx::laidOutSource(strCommentContent.value_or("")));
    const gfx::AttributedString whole = getLabelSetting(text, 0x595757);
    double g = labelTextHeight(whole);
    // The threshold is four lines plus 2 points; with a 17-point line it is 70.
    if (g <= static_cast<double>(4 * static_cast<float>(getOneLineHeight()) + 2.0f)) {
        setAttributedText(whole);
        return adjustHeight(g);
    }
    const std::size_t n = foldLength(ui::Device::screenLongSide());
    // An opened comment, or one shorter than n units, is shown whole even when it is taller than
    // four lines.
    if (bIsOpen || base::utf16Length(text) < n) {
        setAttributedText(whole);
        return adjustHeight(g);
    }
    // The first n units, never half a pair.
    gfx::AttributedString folded = getLabelSetting(base::prefixUtf16(text, n), 0x595757);
    folded.append(getLabelSetting("...[双击展开]", 0xDCDDDD));
    setAttributedText(folded);
    g = labelTextHeight(folded);
    return adjustHeight(g);
}

void VidOraXiangQingLabel::touchesBegan(const ui::TouchSet&, const ui::Event&) { touchDown(*this); }

void VidOraXiangQingLabel::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
    // An empty touch set counts as a single tap.
    touchUp(*this, touches.empty() ? 1 : countTap(*touches.front()));
}
