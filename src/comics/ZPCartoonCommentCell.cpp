/*
 * Creates the comment row's single label and adds it to the content view; no frame or text is set
 * here.
 */
#include "comics/ZPCartoonCommentCell.h"

#include "platform/ui/Label.h"

ZPCartoonCommentCell::ZPCartoonCommentCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    commentLabel = std::make_shared<ui::Label>();
    contentView()->addSubview(commentLabel);
}

ZPCartoonCommentCell::~ZPCartoonCommentCell() = default;
