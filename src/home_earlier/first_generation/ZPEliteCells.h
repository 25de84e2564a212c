#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "model/ZPNewEliteModel.h"
#include "platform/gfx/Color.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
class View;
}  // namespace ui

class ZPNewEliteUserLab;

// The cells that show one featured topic. Each fills its views from its inputs when it lays
// itself out; none has actions.

// The tag title row: a colour marker and the tag name.
class ZPEliteTitleTVC : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ZPEliteTitleTVC";
    explicit ZPEliteTitleTVC(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                             std::string reuseIdentifier = kReuseIdentifier);

    // "rrggbb" as an opaque colour (each pair read as hexadecimal, over 255).
    static gfx::Color getColor(std::string_view hex);

    std::shared_ptr<ZPNewEliteModel> model;
    std::weak_ptr<ui::View> myTitleIV;
    std::weak_ptr<ui::Label> myTitleLab;

    void layoutSubviews() override;
    const char* typeName() const override { return "ZPEliteTitleTVC"; }

private:
    std::shared_ptr<ui::View> marker_;
    std::shared_ptr<ui::Label> title_;
};

// The topic picture with its participant badge (shown from 101 participants on).
class ZPEliteImgTVC : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ZPEliteImgTVC";
    explicit ZPEliteImgTVC(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                           std::string reuseIdentifier = kReuseIdentifier);

    std::string ivURL;
    std::string labText;
    std::weak_ptr<ui::ImageView> myShowIV;
    std::weak_ptr<ZPNewEliteUserLab> myShowTimeLab;

    void layoutSubviews() override;
    const char* typeName() const override { return "ZPEliteImgTVC"; }

private:
    std::shared_ptr<ui::ImageView> picture_;
    std::shared_ptr<ZPNewEliteUserLab> badge_;
    std::string loadedURL_;
};

// The topic description.
class ZPEliteDescTVC : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ZPEliteDescTVC";
    explicit ZPEliteDescTVC(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                            std::string reuseIdentifier = kReuseIdentifier);

    std::shared_ptr<ZPNewEliteModel> model;
    std::weak_ptr<ui::Label> myDescLab;

    void layoutSubviews() override;
    const char* typeName() const override { return "ZPEliteDescTVC"; }

private:
    std::shared_ptr<ui::Label> description_;
};

// A whole topic in one row (tag, picture, participants, description), for storyboard tables.
class ZPNewEliteCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ZPNewEliteCell";
    explicit ZPNewEliteCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                            std::string reuseIdentifier = kReuseIdentifier);

    static gfx::Color getColor(std::string_view hex);

    std::shared_ptr<ZPNewEliteModel> eliteModel;
    std::weak_ptr<ui::ImageView> myShowIV;
    std::weak_ptr<ui::Label> myUersLab;
    std::weak_ptr<ui::Label> myDescriptionLab;
    std::weak_ptr<ZPNewEliteUserLab> myUserLab;
    std::weak_ptr<ui::View> myShowTagView;
    std::weak_ptr<ui::Label> myShowTag_lab;
    std::weak_ptr<ui::View> myShowTag_iv;

    void layoutSubviews() override;
    const char* typeName() const override { return "ZPNewEliteCell"; }

private:
    std::shared_ptr<ui::ImageView> picture_;
    std::shared_ptr<ui::Label> users_;
    std::shared_ptr<ui::Label> description_;
    std::shared_ptr<ZPNewEliteUserLab> userBadge_;
    std::shared_ptr<ui::View> tagView_;
    std::shared_ptr<ui::Label> tagLabel_;
    std::shared_ptr<ui::View> tagMarker_;
    std::string loadedURL_;
};

// The tag title alone, for storyboard tables.
class ZPNewEliteTitleCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ZPNewEliteTitleCell";
    explicit ZPNewEliteTitleCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                 std::string reuseIdentifier = kReuseIdentifier);

    std::shared_ptr<ZPNewEliteModel> model;
    std::weak_ptr<ui::Label> myColorLab;
    std::weak_ptr<ui::Label> MyTitleLab;

    void layoutSubviews() override;
    const char* typeName() const override { return "ZPNewEliteTitleCell"; }

private:
    std::shared_ptr<ui::Label> colorLabel_;
    std::shared_ptr<ui::Label> title_;
};

namespace elite_cells {
// The tag colour of a topic: five fixed colours by icon_id, else the navigation bar pattern.
gfx::Color tagColor(int32_t icon_id);
// Whether the picture badge shows for a participant text: only numbers above 100.
bool badgeShows(std::string_view labText);
}  // namespace elite_cells
