#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Font.h"
#include "platform/ui/TableViewCell.h"

struct Result;
struct Comment_list;
class UITapGestureRecognizerForUser;
namespace ui {
class Button;
class ImageView;
class Label;
class ViewController;
}  // namespace ui

// The text attributes the first-generation rows draw and their hosts measure with: a font and a
// paragraph style (word wrap, line spacing), nothing else.
struct SubLayerTextAttributes {
    gfx::Font font;
    gfx::ParagraphStyle paragraph;
};

// The first-generation post rows: a post is one table section of thin rows whose kinds are the
// bits of the host's row mask (0 picture, 1 topic, 2 description, 3 control, 4 likers, 5–9
// comments 0–4, 10 all comments, 11 activity). A row fills itself from the legacy `Result`; its
// buttons carry the post's section as tag, for the host's actions.
class ZPSubLayerCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    virtual void cellConfigurationWithResult(const Result& result) {}
    virtual void changeTags(int64_t index) {}
    const char* typeName() const override { return "ZPSubLayerCell"; }

    // A commenter's shown name: the nickname, else the author.
    static std::string shownName(const Comment_list& comment);
    // A reply is a comment whose `to_id` (as a number) is not 0.
    static bool isReply(const Comment_list& comment);
    // "Female.png" for 2, "Male.png" for 1, "Unknown.png" otherwise.
    static std::string genderImageName(int64_t gender);
    // The text without "\r" and "\n".
    static std::string withoutLineBreaks(std::string text);

    // ---- what every host of these rows works out alike
    // The row mask a post alone gives: main row and buttons always, the description when it is
    // not empty, likers when there are any, one row per comment up to five, and the
    // all-comments row from five comments on. 0 for no post.
    static unsigned postRowMask(const Result* post);
    // The set bits of a mask, ascending: a section's row kinds in row order.
    static std::vector<int> rowKindsOfMask(unsigned mask);
    // The height of the text laid out at the width with the attributes.
    static double textHeight(const std::string& text, double width, const SubLayerTextAttributes& attributes);
    // Lines the text takes at the width once its line breaks are gone, counted against the
    // height of `unit` laid out alike and rounded up; 0 when the unit measures nothing.
    static long lineCount(const std::string& text, const std::string& unit, double width,
                          const SubLayerTextAttributes& attributes);
};

class ZPSubLayerEliteMainCell : public ZPSubLayerCell {
public:
    static constexpr const char* kReuseIdentifier = "EliteMain_SubCell";
    explicit ZPSubLayerEliteMainCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                  const std::string& reuseIdentifier = kReuseIdentifier);
    ~ZPSubLayerEliteMainCell() override;
    void cellConfigurationWithResult(const Result& result) override;
    void changeTags(int64_t index) override;
    void layoutSubviews() override;
    void tapPic();
    void downloadTouched();
    bool isRecommand() const { return recommand_; }
    void setRecommand(bool on) { recommand_ = on; }
    bool isDisplayDateTime() const { return displayDateTime_; }
    void setDisplayDateTime(bool on) { displayDateTime_ = on; }
    const char* typeName() const override { return "ZPSubLayerEliteMainCell"; }

    std::shared_ptr<ui::ImageView> portraitIMG;
    std::shared_ptr<ui::Label> authorDisp;
    std::shared_ptr<ui::Label> datetimeDisp;
    std::shared_ptr<ui::ImageView> genderIMG;
    std::shared_ptr<ui::Label> preTopicDisp;
    std::shared_ptr<ui::Label> topicDispHeader;
    std::shared_ptr<ui::Button> goTopicDetailBtn;
    std::shared_ptr<ui::Button> downloadBtn;
    std::shared_ptr<ui::ImageView> mainIMG;
    std::shared_ptr<ui::ImageView> starIMG;
    std::shared_ptr<ui::Label> recommandDisp;

private:
    bool recommand_ = false;
    bool displayDateTime_ = false;
};

class ZPSubLayerTopicCell : public ZPSubLayerCell {
public:
    static constexpr const char* kReuseIdentifier = "Topic_SubCell";
    explicit ZPSubLayerTopicCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                  const std::string& reuseIdentifier = kReuseIdentifier);
    ~ZPSubLayerTopicCell() override;
    void cellConfigurationWithResult(const Result& result) override;
    const char* typeName() const override { return "ZPSubLayerTopicCell"; }
    std::shared_ptr<ui::Label> topicDisp;
};

class ZPSubLayerThemeCell : public ZPSubLayerCell {
public:
    static constexpr const char* kReuseIdentifier = "Theme_SubCell";
    explicit ZPSubLayerThemeCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                  const std::string& reuseIdentifier = kReuseIdentifier);
    ~ZPSubLayerThemeCell() override;
    void cellConfigurationWithResult(const Result& result) override;
    static SubLayerTextAttributes themeStringAttributes();
    const char* typeName() const override { return "ZPSubLayerThemeCell"; }
    std::shared_ptr<ui::Label> subjectDisp;
};

class ZPSubLayerControlCell : public ZPSubLayerCell {
public:
    static constexpr const char* kReuseIdentifier = "Control_SubCell";
    explicit ZPSubLayerControlCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                  const std::string& reuseIdentifier = kReuseIdentifier);
    ~ZPSubLayerControlCell() override;
    void cellConfigurationWithResult(const Result& result) override;
    void changeTags(int64_t index) override;
    void layoutSubviews() override;
    bool isNeedRemoveInput() const { return needRemoveInput_; }
    void setNeedRemoveInput(bool on) { needRemoveInput_ = on; }
    const char* typeName() const override { return "ZPSubLayerControlCell"; }

    std::shared_ptr<ui::Button> praiseBtn, commentBtn, shareBtn, moreBtn, deleteBtn, moreArticleBtn, moresBtn, moreMineBtn,
        commentMine;

private:
    bool needRemoveInput_ = false;
};

class ZPSubLayerLikedCell : public ZPSubLayerCell {
public:
    static constexpr const char* kReuseIdentifier = "Liked_SubCell";
    explicit ZPSubLayerLikedCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                  const std::string& reuseIdentifier = kReuseIdentifier);
    ~ZPSubLayerLikedCell() override;
    void cellConfigurationWithResult(const Result& result) override;
    // Slots for a content width: (width − 92) / 36, never below 0.
    static long slotCount(double contentWidth);
    // The screen that pushes a liker's centre. Held weakly: the screen owns the table that
    // owns this row.
    void setSuperViewController(const std::shared_ptr<ui::ViewController>& screen) { superVC_ = screen; }
    std::shared_ptr<ui::ViewController> superVC() const { return superVC_.lock(); }
    void goToUserCenter(UITapGestureRecognizerForUser& tap);
    const char* typeName() const override { return "ZPSubLayerLikedCell"; }

private:
    std::weak_ptr<ui::ViewController> superVC_;
};

class ZPSubLayerCommentCell : public ZPSubLayerCell {
public:
    static constexpr const char* kReuseIdentifier = "Comment_SubCell";
    explicit ZPSubLayerCommentCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                  const std::string& reuseIdentifier = kReuseIdentifier);
    ~ZPSubLayerCommentCell() override;
    void cellConfigurationWithResult(const Result& result, int64_t index);
    using ZPSubLayerCell::cellConfigurationWithResult;
    static SubLayerTextAttributes commentStringAttributes();
    // What the hosts measure: "name : " and the text, the short prefix also for replies.
    static std::string contentOfCommentWithResult(const Result& result, int64_t index);
    // What the row shows: "name 回复 other : " or "name : " (grey 64) and the text (grey 128).
    static gfx::AttributedString commentList(const Comment_list& comment);
    const char* typeName() const override { return "ZPSubLayerCommentCell"; }

    std::shared_ptr<ui::Label> nikeNameDisp;
    std::shared_ptr<ui::Label> contentDisp;
    int64_t indexOfComment = 0;
};

class ZPSubLayerLinkingCell : public ZPSubLayerCell {
public:
    static constexpr const char* kReuseIdentifier = "Linking_SubCell";
    explicit ZPSubLayerLinkingCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                  const std::string& reuseIdentifier = kReuseIdentifier);
    ~ZPSubLayerLinkingCell() override;
    void cellConfigurationWithResult(const Result& result) override;
    void changeTags(int64_t index) override;
    const char* typeName() const override { return "ZPSubLayerLinkingCell"; }
    std::shared_ptr<ui::Button> moreBtn;
    std::shared_ptr<ui::Button> moreDetailCommentBtn;
};

class ZPSubLayerAdditionalCell : public ZPSubLayerCell {
public:
    static constexpr const char* kReuseIdentifier = "AdditionalCell";
    explicit ZPSubLayerAdditionalCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                  const std::string& reuseIdentifier = kReuseIdentifier);
    ~ZPSubLayerAdditionalCell() override;
    void cellConfigurationWithResult(const Result& result) override;
    void changeTags(int64_t index) override;
    const char* typeName() const override { return "ZPSubLayerAdditionalCell"; }
    std::shared_ptr<ui::ImageView> adMainImg;
    std::shared_ptr<ui::Label> jionedCountDisp;
    std::shared_ptr<ui::Button> goDetailBtn;
};

// One full comment: name, time, text ("回复 other: text" for a reply), gender, portrait.
class ZPDetailCommentCell : public ZPSubLayerCell {
public:
    static constexpr const char* kReuseIdentifier = "CommentsDetailCell";
    explicit ZPDetailCommentCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                  const std::string& reuseIdentifier = kReuseIdentifier);
    ~ZPDetailCommentCell() override;
    void commentCellConfiguration(const Comment_list& comment);
    static SubLayerTextAttributes commentStringAttributes();
    // The text the row shows for a comment (also what a host measures).
    static std::string commentText(const Comment_list& comment);
    const char* typeName() const override { return "ZPDetailCommentCell"; }
    std::shared_ptr<ui::ImageView> portraitIMG;
    std::shared_ptr<ui::Label> authorDisp;
    std::shared_ptr<ui::Label> datetimeDisp;
    std::shared_ptr<ui::ImageView> genderIMG;
    std::shared_ptr<ui::Label> commentDetailContentDisp;
};

// The same full comment with its own outlets and attributes.
class MainTableViewCell : public ZPSubLayerCell {
public:
    static constexpr const char* kReuseIdentifier = "MainTableViewCell";
    explicit MainTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                  const std::string& reuseIdentifier = kReuseIdentifier);
    ~MainTableViewCell() override;
    void commentCellConfiguration(const Comment_list& comment);
    static SubLayerTextAttributes commentStringAttributes();
    const char* typeName() const override { return "MainTableViewCell"; }
    std::shared_ptr<ui::ImageView> commitImage;
    std::shared_ptr<ui::Label> commitName;
    std::shared_ptr<ui::Label> commitTime;
    std::shared_ptr<ui::Label> commitDetails;
    std::shared_ptr<ui::ImageView> commitSenderImage;
    bool displayDateTime = false;  // not read by the row
};
