#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/View.h"

namespace ui {

class Label;
class ImageView;
class TableView;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellAccessoryType { None, DisclosureIndicator };
enum class TableViewCellSeparatorStyle { None, SingleLine };

// One row of a table. Screens put their own views into contentView (made once, found again
// by tag after reuse); the styled cells also offer a text label, a detail label and an image
// view, made on first use. A cell with a disclosure indicator or an accessory view gives up
// the right end of the row to it. While highlighted or selected, a cell whose selection
// style is not None shows its selected background behind the content and highlights its
// labels and image.
class TableViewCell : public View {
public:
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {});
    ~TableViewCell() override;

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // Cells built from an interface file carry the identifier written there.
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }

    const std::shared_ptr<View>& contentView() const { return contentView_; }
    const std::shared_ptr<Label>& textLabel();
    // nullptr for the Default style, which has no detail.
    std::shared_ptr<Label> detailTextLabel();
    const std::shared_ptr<ImageView>& imageView();

    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style);
    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // A view of the screen's own at the right end; it wins over the accessory type.
    const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    // A light grey view unless set.
    std::shared_ptr<View> selectedBackgroundView();
    void setSelectedBackgroundView(std::shared_ptr<View> view);
    // Overrides the table's separator inset for this row.
    const std::optional<gfx::Insets>& separatorInset() const { return separatorInset_; }
    void setSeparatorInset(std::optional<gfx::Insets> inset);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    // Called when the table hands the cell out again from its reuse queue.
    virtual void prepareForReuse();

    void layoutSubviews() override;
    const char* typeName() const override { return "TableViewCell"; }

    // The part of the row the accessory and the separator leave to the content.
    static constexpr double kAccessoryMargin = 15;
    static constexpr double kAccessorySpacing = 10;
    static constexpr double kTextMargin = 15;

private:
    friend class TableView;
    // The table says how the bottom line of this row looks.
    void setSeparator(bool visible, const gfx::Color& color, const gfx::Insets& inset);
    void updateSelectionLook();
    std::shared_ptr<View> shownAccessory() const;

    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    std::shared_ptr<View> accessoryView_;
    std::shared_ptr<View> disclosureView_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    std::shared_ptr<View> separatorView_;
    std::optional<gfx::Insets> separatorInset_;
    gfx::Insets tableSeparatorInset_{0, 15, 0, 0};
    bool separatorVisible_ = false;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace ui
