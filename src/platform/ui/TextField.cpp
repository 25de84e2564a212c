#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>

#include "platform/base/NotificationCenter.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Keyboard.h"

namespace ui {
namespace {

// Room the drawn borders keep between the edge and the text.
double textFieldBorderInset(TextBorderStyle style) {
    switch (style) {
    case TextBorderStyle::None: return 0;
    case TextBorderStyle::Line:
    case TextBorderStyle::Bezel: return 2;
    case TextBorderStyle::RoundedRect: return 7;
    }
    return 0;
}

const gfx::Color& textFieldPlaceholderColor() {
    static const gfx::Color c = gfx::Color::withWhite(0.7f);
    return c;
}

}  // namespace

TextField::TextField(const gfx::Rect& frame) : Control(frame) {
    setOpaque(false);
    setContentVerticalAlignment(ContentVerticalAlignment::Center);
}

TextField::~TextField() { Keyboard::shared().inputDestroyed(this); }

void TextField::changed() {
    setNeedsDisplay();
    markDisplayChanged();
}

void TextField::setText(std::string_view text) {
    buffer_.setText(text);
    changed();
}

void TextField::setPlaceholder(std::string_view placeholder) {
    placeholder_ = gfx::AttributedString(placeholder).text();
    attributedPlaceholder_.reset();
    changed();
}

void TextField::setAttributedPlaceholder(std::optional<gfx::AttributedString> placeholder) {
    attributedPlaceholder_ = std::move(placeholder);
    placeholder_ = attributedPlaceholder_ ? attributedPlaceholder_->text() : std::string();
    changed();
}

void TextField::setFont(const gfx::Font& font) {
    font_ = font;
    changed();
}

void TextField::setTextColor(const gfx::Color& color) {
    textColor_ = color;
    changed();
}

void TextField::setTextAlignment(gfx::TextAlignment alignment) {
    alignment_ = alignment;
    changed();
}

void TextField::setBorderStyle(TextBorderStyle style) {
    borderStyle_ = style;
    setNeedsLayout();
    changed();
}

void TextField::setSecureTextEntry(bool secure) {
    secure_ = secure;
    changed();
}

void TextField::setLeftView(std::shared_ptr<View> view) {
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = std::move(view);
    if (leftView_) addSubview(leftView_);
    setNeedsLayout();
}

void TextField::setLeftViewMode(TextFieldViewMode mode) {
    leftViewMode_ = mode;
    setNeedsLayout();
}

void TextField::setRightView(std::shared_ptr<View> view) {
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = std::move(view);
    if (rightView_) addSubview(rightView_);
    setNeedsLayout();
}

void TextField::setRightViewMode(TextFieldViewMode mode) {
    rightViewMode_ = mode;
    setNeedsLayout();
}

std::string TextField::displayedText() const {
    if (!secure_) return buffer_.text();
    std::string out;
    for (std::size_t i = 0; i < buffer_.text().size(); ++i) {
        // One bullet per character: count the lead bytes.
        if ((static_cast<unsigned char>(buffer_.text()[i]) & 0xC0) != 0x80) out += "\u2022";
    }
    return out;
}

// ---- first responder

bool TextField::canBecomeFirstResponder() const { return isEnabled(); }

bool TextField::canResignFirstResponder() const {
    auto d = delegate_.lock();
    return !d || d->textFieldShouldEndEditing(const_cast<TextField&>(*this));
}

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto keep = weak_from_this().lock();
    if (auto d = delegate_.lock(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    // Focus moving here from another input keeps the keyboard up.
    Keyboard::FocusChange focusChange;
    return Responder::becomeFirstResponder();
}

void TextField::didBecomeFirstResponder() {
    auto keep = weak_from_this().lock();
    editing_ = true;
    buffer_.setSelectedRange({buffer_.length(), 0});
    setNeedsLayout();
    changed();
    if (auto d = delegate_.lock()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    base::NotificationCenter::defaultCenter().post(TextDidBeginEditingNotification, this);
    if (isFirstResponder()) Keyboard::shared().inputDidBegin(this);
}

void TextField::didResignFirstResponder() {
    auto keep = weak_from_this().lock();
    editing_ = false;
    buffer_.setMarkedRange(std::nullopt);
    setNeedsLayout();
    changed();
    if (auto d = delegate_.lock()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    base::NotificationCenter::defaultCenter().post(TextDidEndEditingNotification, this);
    Keyboard::shared().inputDidEnd(this);
}

// ---- editing

bool TextField::textShouldChange(gfx::TextRange range, const std::string& replacement) {
    if (!isEnabled()) return false;
    auto d = delegate_.lock();
    return !d || d->shouldChangeCharactersInRange(*this, range, replacement);
}

void TextField::textDidChange() {
    auto keep = weak_from_this().lock();
    changed();
    sendActionsForControlEvents(ControlEventEditingChanged);
    base::NotificationCenter::defaultCenter().post(TextDidChangeNotification, this);
}

void TextField::selectionDidChange() { changed(); }

bool TextField::returnKeyPressed() {
    auto keep = weak_from_this().lock();
    if (auto d = delegate_.lock(); d && !d->textFieldShouldReturn(*this)) return true;
    const bool hasExitActions = hasActionsForControlEvents(ControlEventEditingDidEndOnExit);
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    // An action that moved the focus to the next field already ended this one.
    if (hasExitActions && isFirstResponder()) resignFirstResponder();
    return true;
}

void TextField::endTrackingWithTouch(const Touch* touch, const Event*) {
    if (touch && bounds().contains(touch->locationInView(this))) becomeFirstResponder();
}

// ---- layout and drawing

bool TextField::showsSideView(const std::shared_ptr<View>& view, TextFieldViewMode mode) const {
    if (!view) return false;
    switch (mode) {
    case TextFieldViewMode::Never: return false;
    case TextFieldViewMode::WhileEditing: return editing_;
    case TextFieldViewMode::UnlessEditing: return !editing_;
    case TextFieldViewMode::Always: return true;
    }
    return false;
}

gfx::Rect TextField::leftViewRectForBounds(const gfx::Rect& b) const {
    if (!leftView_) return {};
    const gfx::Size s = leftView_->bounds().size;
    return {b.x(), b.y() + (b.height() - s.height) / 2, s.width, s.height};
}

gfx::Rect TextField::rightViewRectForBounds(const gfx::Rect& b) const {
    if (!rightView_) return {};
    const gfx::Size s = rightView_->bounds().size;
    return {b.x() + b.width() - s.width, b.y() + (b.height() - s.height) / 2, s.width, s.height};
}

gfx::Rect TextField::textRectForBounds(const gfx::Rect& b) const {
    const double inset = textFieldBorderInset(borderStyle_);
    double left = b.x() + inset, right = b.x() + b.width() - inset;
    if (showsSideView(leftView_, leftViewMode_)) left = std::max(left, leftViewRectForBounds(b).origin.x + leftView_->bounds().width());
    if (showsSideView(rightView_, rightViewMode_)) right = std::min(right, rightViewRectForBounds(b).origin.x);
    return {left, b.y(), std::max(0.0, right - left), b.height()};
}

void TextField::layoutSubviews() {
    const gfx::Rect b = bounds();
    if (leftView_) {
        leftView_->setHidden(!showsSideView(leftView_, leftViewMode_));
        leftView_->setFrame(leftViewRectForBounds(b));
    }
    if (rightView_) {
        rightView_->setHidden(!showsSideView(rightView_, rightViewMode_));
        rightView_->setFrame(rightViewRectForBounds(b));
    }
}

gfx::Size TextField::sizeThatFits(const gfx::Size&) const {
    auto measurer = gfx::TextMeasurer::current();
    const std::string& shown = buffer_.length() > 0 ? displayedText() : placeholder_;
    const gfx::Size text = measurer->singleLineSize(shown, font_);
    const double inset = textFieldBorderInset(borderStyle_) * 2;
    double w = text.width + inset, h = measurer->lineHeight(font_) + inset;
    if (showsSideView(leftView_, leftViewMode_)) w += leftView_->bounds().width();
    if (showsSideView(rightView_, rightViewMode_)) w += rightView_->bounds().width();
    return {std::ceil(w), std::ceil(h)};
}

void TextField::draw(gfx::Context& context, const gfx::Rect&) {
    const gfx::Rect b = bounds();
    switch (borderStyle_) {
    case TextBorderStyle::None: break;
    case TextBorderStyle::Line: context.drawBorder(b, 1, gfx::Color::black()); break;
    case TextBorderStyle::Bezel: context.drawBorder(b, 1, gfx::Color::gray()); break;
    case TextBorderStyle::RoundedRect:
        context.setFillColor(gfx::Color::white());
        context.fillPath(gfx::Path::roundedRect(b, 5));
        context.drawBorder(b, 0.5, gfx::Color::withWhite(0.8f), 5);
        break;
    }
    const gfx::Rect area = editing_ ? editingRectForBounds(b) : textRectForBounds(b);
    auto measurer = gfx::TextMeasurer::current();
    const double lineH = measurer->lineHeight(font_);
    const gfx::Rect line{area.x(), area.y() + (area.height() - lineH) / 2, area.width(), lineH};
    gfx::TextStyle style;
    style.font = font_;
    style.alignment = alignment_;
    style.lineBreakMode = gfx::LineBreakMode::TruncateTail;
    style.maxLines = 1;

    if (buffer_.length() == 0) {
        if (attributedPlaceholder_) {
            context.drawText(*attributedPlaceholder_, placeholderRectForBounds(line), 1);
        } else if (!placeholder_.empty()) {
            style.color = textFieldPlaceholderColor();
            context.drawText(placeholder_, placeholderRectForBounds(line), style);
        }
    }
    const std::string shown = displayedText();
    const double width = shown.empty() ? 0 : measurer->singleLineSize(shown, font_).width;
    double x = line.x();
    if (alignment_ == gfx::TextAlignment::Center) x += (line.width() - width) / 2;
    if (alignment_ == gfx::TextAlignment::Right) x += line.width() - width;
    if (!shown.empty()) {
        style.color = textColor_;
        if (editing_ && width > line.width()) {
            // While typing the end of a long text stays in sight.
            x = line.x() + line.width() - width;
            context.save();
            context.clipToRect(line);
            context.drawText(shown, gfx::Point{x, line.y()}, font_, textColor_);
            context.restore();
        } else {
            context.drawText(shown, line, style);
        }
    }
    // The caret is the screen's, never part of a picture of the field.
    if (editing_ && context.isDrawingToScreen()) {
        const gfx::TextRange sel = buffer_.selectedRange();
        std::string before = buffer_.substring({0, sel.location});
        if (secure_) {
            std::string bullets;
            for (char c : before) {
                if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) bullets += "\u2022";
            }
            before = std::move(bullets);
        }
        const double caretX = std::min(x + (before.empty() ? 0 : measurer->singleLineSize(before, font_).width),
                                       line.x() + line.width());
        context.setFillColor(tintColor());
        context.fillRect({caretX, line.y(), 2, lineH});
    }
}

}  // namespace ui
