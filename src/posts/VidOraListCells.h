#pragma once
#include <memory>

#include "platform/ui/TableViewCell.h"

class AttachIdButton;
namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The rows of the second-generation post lists (a post is one section: author, picture,
// description, bar, likers, comments). Views only: the list screens fill them and handle their
// buttons; selection is passed on unchanged. W below is the application-frame width when built.

// The author row: portrait, "推荐"/"最热" or the time, name view, follow button and icon; its
// top 60 points are the top of the post's card (top corners rounded 10).
class VidOraListAuthorCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "vidOraListAuthorCell";
    explicit VidOraListAuthorCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                  const std::string& reuseIdentifier = kReuseIdentifier);
    ~VidOraListAuthorCell() override;
    void layoutSubviews() override;
    const char* typeName() const override { return "VidOraListAuthorCell"; }

    std::shared_ptr<ui::ImageView> authorImage;
    std::shared_ptr<ui::Label> recLabel;
    std::shared_ptr<ui::View> authorNameSuperView;
    std::shared_ptr<AttachIdButton> friendshipBtn;
    std::shared_ptr<ui::ImageView> friendShipImage;
    std::shared_ptr<ui::ImageView> vidOraImage;
    std::shared_ptr<ui::View> backView;
    std::shared_ptr<ui::View> boundView;
};

// The post's picture.
class VidOraListImageCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "vidOraListImageCell";
    explicit VidOraListImageCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                 const std::string& reuseIdentifier = kReuseIdentifier);
    ~VidOraListImageCell() override;
    void layoutSubviews() override;
    const char* typeName() const override { return "VidOraListImageCell"; }

    std::shared_ptr<ui::ImageView> vidOraImage;
};

// The button bar under a post (39 high): like, comment, share, more and the two counts; the
// bottom of the post's card (bottom corners rounded 10).
class VidOraListFunCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "vidOraFunCell";
    static constexpr double kHeight = 39;
    explicit VidOraListFunCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                               const std::string& reuseIdentifier = kReuseIdentifier);
    ~VidOraListFunCell() override;
    void layoutSubviews() override;
    const char* typeName() const override { return "VidOraListFunCell"; }

    std::shared_ptr<AttachIdButton> addLikeBtn;
    std::shared_ptr<AttachIdButton> addCommentBtn;
    std::shared_ptr<AttachIdButton> shareBtn;
    std::shared_ptr<AttachIdButton> moreBtn;
    std::shared_ptr<ui::View> buttonView;
    std::shared_ptr<ui::View> backView;
    std::shared_ptr<ui::View> boundView;
    std::shared_ptr<ui::Label> likeCount;
    std::shared_ptr<ui::Label> commentCount;
};

// One comment under a post; the lists add their own wrapping label.
class VidOraListCommentCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "vidOraListCommentCell";
    explicit VidOraListCommentCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                   const std::string& reuseIdentifier = kReuseIdentifier);
    ~VidOraListCommentCell() override;
    const char* typeName() const override { return "VidOraListCommentCell"; }

    std::shared_ptr<ui::Label> contentLabel;
};

// A theme card between posts: description, one top thumbnail, "#title" and the join button.
class VidOraListThemeCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "vidOraListThemeCell";
    explicit VidOraListThemeCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                 const std::string& reuseIdentifier = kReuseIdentifier);
    ~VidOraListThemeCell() override;
    const char* typeName() const override { return "VidOraListThemeCell"; }
    // The top thumbnail's height: (W − 20) / 2.5757.
    static double thumbHeight(double width);

    std::shared_ptr<ui::View> backView;
    std::shared_ptr<ui::Label> describeLabel;
    std::shared_ptr<ui::ImageView> themeTopThumb;
    std::shared_ptr<ui::Label> themeJoinNumberLabel;
    std::shared_ptr<AttachIdButton> themeJoinBtn;
    // Declared for the lists that assign them; no views are made, so nothing shows.
    std::shared_ptr<ui::ImageView> themeLeftThumb;
    std::shared_ptr<ui::ImageView> themeMiddleThumb;
    std::shared_ptr<ui::ImageView> themeRightThumb;
};

// A comic-collection card: icon and description, with a button over the whole card.
class VidOraListCollectionCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "vidOraListCollectionCell";
    explicit VidOraListCollectionCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                      const std::string& reuseIdentifier = kReuseIdentifier);
    ~VidOraListCollectionCell() override;
    const char* typeName() const override { return "VidOraListCollectionCell"; }
    // The icon's height: (W − 40) / 3.3333.
    static double iconHeight(double width);

    std::shared_ptr<ui::View> superWhiteView;
    std::shared_ptr<ui::ImageView> collectionIconImage;
    std::shared_ptr<ui::Label> collectionDescLabel;
    std::shared_ptr<AttachIdButton> backgroundBtn;
};

// An author-and-time row of the same family that no list shows.
class PersonVidOraAuthorForTimeCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    const char* typeName() const override { return "PersonVidOraAuthorForTimeCell"; }
    std::shared_ptr<ui::ImageView> vidOraAuthorImage;
    std::shared_ptr<ui::Label> vidOraAuthorName;
};
