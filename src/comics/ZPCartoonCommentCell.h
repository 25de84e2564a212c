#pragma once
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Label;
}

// The group reader registers this row under "commentCell"; its comments use the post
// comment row, so it only carries its one label.
class ZPCartoonCommentCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "commentCell";
    explicit ZPCartoonCommentCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                  std::string reuseIdentifier = kIdentifier);
    ~ZPCartoonCommentCell() override;
    std::shared_ptr<ui::Label> commentLabel;
    const char* typeName() const override { return "ZPCartoonCommentCell"; }
};
