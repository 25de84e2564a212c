#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ext/EmojiTextView.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/IndexPath.h"

struct VidOraXiangQingCellData;

namespace ui {
class Touch;
class View;
}  // namespace ui

// Posted by a single tap on a comment's text: a reply to that comment is asked for. The object
// is the table the comment sits in, so that a screen can take only its own comments.
inline constexpr const char* kNoticeTieTieLabelHitEvent = "NOTICE_TIE_TIE_LABEL_HIT_EVENT";
inline constexpr const char* kLocalUserIdKey = "LOCAL_USRE_ID";
inline constexpr const char* kLocalUserNameKey = "LOCAL_USER_NAME";
inline constexpr const char* kLocalCommentIdKey = "LOCAL_COMMENT_ID";

// What a tap on a comment's text does, shared by the text view and its label twin: a single
// tap announces a reply after 0.3 s, a double tap opens or closes the fold and reloads the row.
struct CommentTapReporter {
    std::optional<std::string> strUserName;
    int64_t iUserID = 0;
    int64_t iCommentID = 0;
    bool bIsOpen = false;
    std::shared_ptr<VidOraXiangQingCellData> data_Cell;
    ui::IndexPath indexPath;
    gfx::Point pointContentOffset;

private:
    double lastTapTime_ = -1;
    int lastTapCount_ = 0;
public:

    void touchDown(ui::View& view);
    void touchUp(ui::View& view, int tapCount);
    // The touch's tap count, or the one counted here when the window reports every tap as a
    // first one: a touch-up within 0.35 s of the last one on this view continues the series.
    int countTap(const ui::Touch& touch);
    void hit1(ui::View& view);
    void doubleHint(ui::View& view);
};

// The comment text of a comment row: its segment list with emoji, folded or whole.
class VidOraXiangQingTextView : public ext::EmojiTextView, public CommentTapReporter {
public:
    explicit VidOraXiangQingTextView(const gfx::Rect& frame = {});

    std::optional<std::string> strCommentContent;
    std::optional<ext::EmojiSegments> commentDataArray;
    std::optional<ext::EmojiSegments> commentDataArrayFourLines;

    // The height of the list shown (whole when open, else the fold), 14-pt system font.
    double getTextViewHeight() const;
    static double getTextViewWidth();  // screen width − 93

    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet&, const ui::Event&) override {}
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesCancelled(const ui::TouchSet&, const ui::Event&) override {}

    const char* typeName() const override { return "VidOraXiangQingTextView"; }
};
