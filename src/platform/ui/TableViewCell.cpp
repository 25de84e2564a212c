/*
 * Builds one table row: a white 320x44 view that owns a content view, a hidden separator strip
 * and, made only when asked for, a text label, a detail label, an image view, a disclosure chevron
 * and background views. Setters record state and call setNeedsLayout; layoutSubviews then puts the
 * accessory at the right end, shrinks the content view to what is left above the separator, and
 * places the labels and image by style. Selection, highlight and selection style all pass through
 * updateSelectionLook, which highlights whichever of the lazily made subviews exist and inserts or
 * removes the selected background. The owning table sets the bottom line through setSeparator.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>

#include "platform/gfx/Context.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {
namespace {

// The separator strip is always framed at the bottom edge, but it is taken out of the content
// height only while it is visible.
constexpr double kTableCellSeparatorHeight = 0.5;

// The grey chevron of a disclosure indicator.
class TableCellDisclosureView : public View {
public:
    // The frame is fixed at 8x13 and never resized by layout. The clear background leaves only the
    // stroke visible.
    TableCellDisclosureView() : View(gfx::Rect(0, 0, 8, 13)) { setBackgroundColor(gfx::Color::clear()); }
    // Ignores the dirty rect and strokes the whole chevron: from the top-left corner, inset by 1,
    // to the right edge at mid height, then back to the bottom-left corner.
    void draw(gfx::Context& context, const gfx::Rect&) override {
        const gfx::Rect b = bounds();
        context.setStrokeColor(gfx::Color::fromRGB255(199, 199, 204));
        context.setLineWidth(2);
        context.beginPath();
        context.moveTo(b.minX() + 1, b.minY() + 1);
        context.addLineTo(b.maxX() - 1.5, b.midY());
        context.addLineTo(b.minX() + 1, b.maxY() - 1);
        context.strokePath();
    }
    const char* typeName() const override { return "TableCellDisclosureView"; }
};

}  // namespace

// The content view is added before the separator, so the separator starts above it. The separator
// stays hidden until the table calls setSeparator.
TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(gfx::Rect(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(gfx::Color::white());
    contentView_ = std::make_shared<View>(bounds());
    contentView_->setBackgroundColor(gfx::Color::clear());
    // Follows the row's size at once: screens read it while filling a new cell.
    contentView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(contentView_);
    separatorView_ = std::make_shared<View>();
    separatorView_->setHidden(true);
    separatorView_->setUserInteractionEnabled(false);
    addSubview(separatorView_);
}

TableViewCell::~TableViewCell() = default;

// Made on first call and kept afterwards. Only Value2 changes the font, alignment and colour;
// other styles keep the Label defaults. Returns a reference to the member, so it stays valid as
// long as the cell does.
const std::shared_ptr<Label>& TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        textLabel_->setBackgroundColor(gfx::Color::clear());
        if (style_ == TableViewCellStyle::Value2) {
            textLabel_->setFont(gfx::Font::boldSystem(12));
            textLabel_->setTextAlignment(gfx::TextAlignment::Right);
            textLabel_->setTextColor(gfx::Color(0.0f, 122 / 255.0f, 1.0f));
        }
        // Sets the highlight from the cell's current state now rather than waiting for the next
        // updateSelectionLook call.
        textLabel_->setHighlighted(highlighted_ || (selected_ && selectionStyle_ != TableViewCellSelectionStyle::None));
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

// Returns by value because the Default style yields nullptr on every call and never creates the
// label. Each of the other styles configures the label once, on creation.
std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    if (style_ == TableViewCellStyle::Default) return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = std::make_shared<Label>();
        detailTextLabel_->setBackgroundColor(gfx::Color::clear());
        switch (style_) {
        case TableViewCellStyle::Value1:
            detailTextLabel_->setTextAlignment(gfx::TextAlignment::Right);
            detailTextLabel_->setTextColor(gfx::Color::fromRGB255(142, 142, 147));
            break;
        case TableViewCellStyle::Subtitle: detailTextLabel_->setFont(gfx::Font::system(12)); break;
        case TableViewCellStyle::Value2: detailTextLabel_->setFont(gfx::Font::boldSystem(12)); break;
        case TableViewCellStyle::Default: break;
        }
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

// The image view is created empty. layoutSubviews only gives it a frame once it holds a non-null
// image.
const std::shared_ptr<ImageView>& TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        imageView_->setBackgroundColor(gfx::Color::clear());
        contentView_->addSubview(imageView_);
        setNeedsLayout();
    }
    return imageView_;
}

// Applied immediately, so switching to None un-highlights a cell that is currently selected.
void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style) {
    selectionStyle_ = style;
    updateSelectionLook();
}

// The chevron is created once and kept even after the type goes back to None; only its superview
// changes. It is added only when no accessory view is set, because that view takes its place.
void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    if (accessoryType_ == type) return;
    accessoryType_ = type;
    if (type == TableViewCellAccessoryType::DisclosureIndicator && !disclosureView_) {
        disclosureView_ = std::make_shared<TableCellDisclosureView>();
    }
    if (disclosureView_) {
        if (type == TableViewCellAccessoryType::DisclosureIndicator && !accessoryView_) {
            addSubview(disclosureView_);
        } else {
            disclosureView_->removeFromSuperview();
        }
    }
    setNeedsLayout();
}

// Setting the same pointer again is a no-op. A new view hides the chevron; clearing it brings the
// chevron back if the type is still DisclosureIndicator. Layout keeps the view's own size and only
// moves it.
void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    if (accessoryView_ == view) return;
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_) {
        if (disclosureView_) disclosureView_->removeFromSuperview();
        addSubview(accessoryView_);
    } else if (accessoryType_ == TableViewCellAccessoryType::DisclosureIndicator && disclosureView_) {
        addSubview(disclosureView_);
    }
    setNeedsLayout();
}

// Mirrors the choice of subview made by the two setters, so layoutSubviews reserves space only for
// the accessory that is actually shown.
std::shared_ptr<View> TableViewCell::shownAccessory() const {
    if (accessoryView_) return accessoryView_;
    if (accessoryType_ == TableViewCellAccessoryType::DisclosureIndicator) return disclosureView_;
    return nullptr;
}

// Index 0 puts it behind every other subview, including the selected background and the content
// view. layoutSubviews stretches it to the full bounds.
void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_ == view) return;
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

// The getter itself creates the grey default, so updateSelectionLook always receives a non-null
// view. The view is not added to the cell here.
std::shared_ptr<View> TableViewCell::selectedBackgroundView() {
    if (!selectedBackgroundView_) {
        selectedBackgroundView_ = std::make_shared<View>(bounds());
        selectedBackgroundView_->setBackgroundColor(gfx::Color::fromRGB255(217, 217, 217));
    }
    return selectedBackgroundView_;
}

// Remembers whether the old view was on screen before removing it. If it was, updateSelectionLook
// shows the replacement at once; passing nullptr then makes a fresh grey default through the
// getter.
void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    const bool shown = selectedBackgroundView_ && selectedBackgroundView_->superview().get() == this;
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    if (shown) updateSelectionLook();
}

// nullopt falls back to the inset the table last passed to setSeparator.
void TableViewCell::setSeparatorInset(std::optional<gfx::Insets> inset) {
    separatorInset_ = inset;
    setNeedsLayout();
}

// Selected and highlighted both feed the same look through updateSelectionLook.
void TableViewCell::setSelected(bool selected, bool animated) {
    selected_ = selected;
    updateSelectionLook();
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
    highlighted_ = highlighted;
    updateSelectionLook();
}

// Lit when the cell is selected or highlighted, unless the style is None. For example, selected
// with Gray is lit, but highlighted with None is not. Going below the content view keeps the
// selected background above a background view at index 0. Its frame is set on insertion because it
// may have been made at an older size.
void TableViewCell::updateSelectionLook() {
    const bool lit = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    if (textLabel_) textLabel_->setHighlighted(lit);
    if (detailTextLabel_) detailTextLabel_->setHighlighted(lit);
    if (imageView_) imageView_->setHighlighted(lit);
    if (lit) {
        auto view = selectedBackgroundView();
        if (view->superview().get() != this) {
            // Above the background, below the content.
            insertSubviewBelow(view, contentView_.get());
            view->setFrame(bounds());
        }
    } else if (selectedBackgroundView_ && selectedBackgroundView_->superview().get() == this) {
        selectedBackgroundView_->removeFromSuperview();
    }
}

// Resets only selection and highlight; label text, accessories and views the screen added all
// survive reuse. The look is refreshed only when something actually changed.
void TableViewCell::prepareForReuse() {
    if (selected_ || highlighted_) {
        selected_ = highlighted_ = false;
        updateSelectionLook();
    }
}

void TableViewCell::setSeparator(bool visible, const gfx::Color& color, const gfx::Insets& inset) {
    // When visibility, inset and colour are all unchanged, it skips a needless layout pass. The
    // colour is read back from the strip itself rather than stored separately.
    if (separatorVisible_ == visible && tableSeparatorInset_ == inset && separatorView_->backgroundColor() == color) return;
    separatorVisible_ = visible;
    tableSeparatorInset_ = inset;
    separatorView_->setBackgroundColor(color);
    separatorView_->setHidden(!visible);
    setNeedsLayout();
}

// Example for a 320x44 row with a visible separator and the 8x13 chevron: contentHeight = 43.5,
// the chevron's x = 320 - 15 - 8 = 297 and y = (43.5 - 13) / 2 = 15.25, giving contentWidth = 297
// - 10 = 287.
void TableViewCell::layoutSubviews() {
    const gfx::Rect b = bounds();
    // The bottom line takes its own strip: the content ends above it, as on the phone.
    const double contentHeight = std::max(0.0, b.height() - (separatorVisible_ ? kTableCellSeparatorHeight : 0));
    double contentWidth = b.width();
    if (auto accessory = shownAccessory()) {
        const gfx::Size s = accessory->frame().size;
        const double x = b.width() - kAccessoryMargin - s.width;
        accessory->setFrame(gfx::Rect(x, (contentHeight - s.height) / 2, s.width, s.height));
        contentWidth = std::max(0.0, x - kAccessorySpacing);
    }
    contentView_->setFrame(gfx::Rect(0, 0, contentWidth, contentHeight));
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_ && selectedBackgroundView_->superview().get() == this) {
        selectedBackgroundView_->setFrame(b);
    }
    // The row's own inset wins over the table's. The strip's width is the full width minus the
    // left and right insets, floored at 0.
    const gfx::Insets in = separatorInset_.value_or(tableSeparatorInset_);
    separatorView_->setFrame(gfx::Rect(in.left, b.height() - kTableCellSeparatorHeight,
                                       std::max(0.0, b.width() - in.left - in.right), kTableCellSeparatorHeight));
    // Accessory and background views added after construction would otherwise sit above the strip.
    bringSubviewToFront(separatorView_.get());

    // The styled labels and picture.
    double x = kTextMargin;
    // The labels and image are children of the content view, so these frames are in its
    // coordinates. A 40x40 image with contentHeight 43.5 is framed at (15, 1.75), and the text
    // then starts at x = 70. Images taller than the content are squashed in height only.
    if (imageView_ && !imageView_->image().isNull()) {
        gfx::Size s = imageView_->image().size();
        s.height = std::min(s.height, contentHeight);
        imageView_->setFrame(gfx::Rect(kTextMargin, (contentHeight - s.height) / 2, s.width, s.height));
        x = imageView_->frame().maxX() + kTextMargin;
    }
    // With contentWidth 287 and no image: right = 272 and width = 257.
    const double right = contentWidth - kTextMargin;
    const double width = std::max(0.0, right - x);
    switch (style_) {
    case TableViewCellStyle::Default:
        if (textLabel_) textLabel_->setFrame(gfx::Rect(x, 0, width, contentHeight));
        break;
    // Both heights are measured at the shared width, and the detail line counts only when it has
    // text. The pair is centred as a block: with h1 = 20, h2 = 15 and contentHeight 43.5, top =
    // 4.25.
    case TableViewCellStyle::Subtitle: {
        const double h1 = textLabel_ ? textLabel_->sizeThatFits({width, 0}).height : 0;
        const double h2 = detailTextLabel_ && !detailTextLabel_->text().empty()
                              ? detailTextLabel_->sizeThatFits({width, 0}).height
                              : 0;
        const double top = (contentHeight - h1 - h2) / 2;
        if (textLabel_) textLabel_->setFrame(gfx::Rect(x, top, width, h1));
        if (detailTextLabel_) detailTextLabel_->setFrame(gfx::Rect(x, top + h1, width, h2));
        break;
    }
    // The detail keeps its natural width, capped at the available width, and ends at right; the
    // text gets the rest. A 60-wide detail in a 257-wide area spans 212 to 272, leaving the text
    // 197.
    case TableViewCellStyle::Value1: {
        const double detailWidth =
            detailTextLabel_ ? std::min(width, detailTextLabel_->sizeThatFits({0, 0}).width) : 0;
        if (textLabel_) textLabel_->setFrame(gfx::Rect(x, 0, std::max(0.0, width - detailWidth), contentHeight));
        if (detailTextLabel_) detailTextLabel_->setFrame(gfx::Rect(right - detailWidth, 0, detailWidth, contentHeight));
        break;
    }
    // The title column is at most 67 wide and followed by a 6-point gap. With x = 15, the detail
    // starts at 88 and runs to right.
    case TableViewCellStyle::Value2: {
        const double titleWidth = std::min(width, 67.0);
        if (textLabel_) textLabel_->setFrame(gfx::Rect(x, 0, titleWidth, contentHeight));
        const double dx = x + titleWidth + 6;
        if (detailTextLabel_) detailTextLabel_->setFrame(gfx::Rect(dx, 0, std::max(0.0, right - dx), contentHeight));
        break;
    }
    }
}

}  // namespace ui
