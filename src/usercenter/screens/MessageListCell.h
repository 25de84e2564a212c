#pragma once
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// A notice row of the message centre: the sender's avatar, name and gender, the time, the
// post's thumbnail and the notice text. The screen fills it; the row adds no behaviour.
class MessageListCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "messageListCell";
    static constexpr double kHeight = 72;

    explicit MessageListCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                             const std::string& reuseIdentifier = kIdentifier);
    ~MessageListCell() override;
    void layoutSubviews() override;
    const char* typeName() const override { return "MessageListCell"; }

    std::shared_ptr<ui::ImageView> personImageView;
    std::shared_ptr<ui::Label> personName;
    std::shared_ptr<ui::ImageView> sexImageView;
    std::shared_ptr<ui::Label> datetime;
    std::shared_ptr<ui::ImageView> vidoraImageView;
    std::shared_ptr<ui::Label> messageType;
};

// A row class only a layout file could use; nothing makes it.
class MessageNewFCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    const char* typeName() const override { return "MessageNewFCell"; }
};
