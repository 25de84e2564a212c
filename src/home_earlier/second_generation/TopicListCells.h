#pragma once
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The title row of a tag group on the earlier hot and topics pages: the tag's icon and name.
class TopicListTitleCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "topicListTitleCell";
    TopicListTitleCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::weak_ptr<ui::ImageView> flagImage;
    std::weak_ptr<ui::Label> titleLabel;

    const char* typeName() const override { return "TopicListTitleCell"; }
};

// A topic row: the page's row code builds its three views (tags 1 description, 2 picture,
// 3 participant count) on first use and finds them again by tag when the row is reused.
class TopicListOtherCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "topicListOtherCell";
    static constexpr int kDescriptionTag = 1;
    static constexpr int kPictureTag = 2;
    static constexpr int kCountTag = 3;
    using ui::TableViewCell::TableViewCell;

    const char* typeName() const override { return "TopicListOtherCell"; }
};
