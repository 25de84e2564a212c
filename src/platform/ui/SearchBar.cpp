/*
 * Builds a search bar out of a grey view holding one rounded white text field, with a drawn
 * magnifier as the field's left view. The field's delegate is a private adapter that forwards
 * edits, the start of editing and the Search key to the bar's own delegate, looked up on every
 * call through a weak pointer. The editing-changed target reaches the same adapter through a weak
 * pointer too. Text, placeholder and focus calls pass straight to the field.
 */
#include "platform/ui/SearchBar.h"

#include <algorithm>

#include "platform/gfx/Context.h"
#include "platform/ui/TextField.h"

namespace ui {

namespace {

// The magnifier drawn at the field's left: a ring and its handle.
class SearchBarMagnifier : public View {
public:
    using View::View;
    // Centres a square `side` points wide, 6 less than the shorter edge. For the 26×20 left view:
    // side 14, x 6, y 3, ring 9.8, and the handle runs from (14.33, 11.33) to (20, 17).
    void draw(gfx::Context& context, const gfx::Rect&) override {
        const auto b = bounds();
        const double side = std::min(b.width(), b.height()) - 6;
        const double x = (b.width() - side) / 2;
        const double y = (b.height() - side) / 2;
        const double ring = side * 0.7;
        context.setStrokeColor(gfx::Color::fromHex(0x8E8E93));
        context.setLineWidth(1.5);
        context.strokeEllipse({x, y, ring, ring});
        context.moveTo(x + ring * 0.85, y + ring * 0.85);
        context.addLineTo(x + side, y + side);
        context.strokePath();
    }
    const char* typeName() const override { return "SearchBarMagnifier"; }
};

}  // namespace

// The field's delegate, forwarding to the bar's.
class SearchBar::FieldAdapter : public TextFieldDelegate {
public:
    explicit FieldAdapter(SearchBar* bar) : bar_(bar) {}
    // An edit is refused only when a delegate exists and answers false. With no delegate, or once
    // detached, every edit goes through.
    bool shouldChangeCharactersInRange(TextField&, gfx::TextRange range, const std::string& replacement) override {
        auto d = bar_ ? bar_->delegate() : nullptr;
        return !d || d->shouldChangeTextInRange(*bar_, range, replacement);
    }
    void textFieldDidBeginEditing(TextField&) override {
        if (auto d = bar_ ? bar_->delegate() : nullptr) d->textDidBeginEditing(*bar_);
    }
    // Reports the Search key when there is a delegate, and returns true either way.
    bool textFieldShouldReturn(TextField&) override {
        if (auto d = bar_ ? bar_->delegate() : nullptr) d->searchButtonClicked(*bar_);
        return true;
    }
    void changed(const std::string& text) {
        if (auto d = bar_ ? bar_->delegate() : nullptr) d->textDidChange(*bar_, text);
    }
    void detach() { bar_ = nullptr; }

private:
    SearchBar* bar_;
};

SearchBar::SearchBar(const gfx::Rect& frame) : View(frame) {
    setBackgroundColor(gfx::Color::fromHex(0xE6E6E9));
    field_ = std::make_shared<TextField>(gfx::Rect{});
    field_->setBackgroundColor(gfx::Color::white());
    field_->layer()->setCornerRadius(5);
    field_->setFont(gfx::Font::system(14));
    field_->setReturnKeyType(ReturnKeyType::Search);
    field_->setLeftView(std::make_shared<SearchBarMagnifier>(gfx::Rect(0, 0, 26, 20)));
    field_->setLeftViewMode(TextFieldViewMode::Always);
    adapter_ = std::make_shared<FieldAdapter>(this);
    field_->setDelegate(adapter_);
    // Only a weak pointer is captured, so the target holds no strong reference to the adapter.
    // Once the adapter is released, the target does nothing.
    field_->addTarget(ControlEventEditingChanged, [adapter = std::weak_ptr<FieldAdapter>(adapter_)](Control& sender) {
        if (auto a = adapter.lock()) a->changed(static_cast<TextField&>(sender).text());
    });
    addSubview(field_);
    layoutSubviews();
}

// The field can outlive the bar, since textField() hands out shared ownership, and may still call
// the adapter. Clearing bar_ makes those calls forward nothing, so they never reach a destroyed
// bar.
SearchBar::~SearchBar() {
    if (adapter_) adapter_->detach();
}

const std::string& SearchBar::text() const { return field_->text(); }
void SearchBar::setText(std::string_view text) { field_->setText(text); }
const std::string& SearchBar::placeholder() const { return field_->placeholder(); }
void SearchBar::setPlaceholder(std::string_view placeholder) { field_->setPlaceholder(placeholder); }

bool SearchBar::becomeFirstResponder() { return field_->becomeFirstResponder(); }
bool SearchBar::resignFirstResponder() { return field_->resignFirstResponder(); }
bool SearchBar::isEditing() const { return field_->isFirstResponder(); }

// Insets the field by 8 points on each side and 7 at the top and bottom. A 320×44 bar gives a
// field at (8, 7, 304, 30). Sizes are clamped at 0 for bars narrower than 16 or lower than 14.
void SearchBar::layoutSubviews() {
    View::layoutSubviews();
    const auto b = bounds();
    field_->setFrame({8, 7, std::max(0.0, b.width() - 16), std::max(0.0, b.height() - 14)});
}

}  // namespace ui
