#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableViewCell.h"

struct ZPArticle;
namespace ui {
class Button;
class ImageView;
class Label;
class ProgressView;
}  // namespace ui

// The row of one comic in the comic readers: author, time, title and read count, the body
// (pictures and text blocks at the heights the record carries) and five emoticon votes with a
// count bar each. The full form (group reader) sits the body below the title lines and also
// carries the reader's own like button; the simple form (single-comic reader) starts with the
// body. Everything is drawn in the layout pass from the shared record; a vote changes the
// record in place.
class ZPCartoonGroupDetailCell : public ui::TableViewCell {
public:
    static constexpr const char* kFullIdentifier = "idDetailCell";
    static constexpr const char* kSimpleIdentifier = "articleCell";
    // Room the row needs besides its body, in each form.
    static constexpr double kFullExtraHeight = 239;
    static constexpr double kSimpleExtraHeight = 131;

    explicit ZPCartoonGroupDetailCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                      std::string reuseIdentifier = kFullIdentifier);
    ~ZPCartoonGroupDetailCell() override;

    // ---- outlets
    std::shared_ptr<ui::View> myArticleView;
    std::shared_ptr<ui::Label> myTitle;
    std::shared_ptr<ui::Label> myAuthor;
    std::shared_ptr<ui::ImageView> myAuthorSex;
    std::shared_ptr<ui::Label> myLastestTime;
    std::shared_ptr<ui::Label> myReadedCount;
    std::shared_ptr<ui::ImageView> myAuthorImage;
    std::shared_ptr<ui::Button> clickImage1, clickImage2, clickImage3, clickImage4, clickImage5;
    std::shared_ptr<ui::View> animateView1, animateView2, animateView3, animateView4, animateView5;
    std::shared_ptr<ui::ProgressView> pv1, pv2, pv3, pv4, pv5;
    std::shared_ptr<ui::View> buttonBackView;
    std::shared_ptr<ui::Button> likeBtn;

    // ---- state
    std::string animateType = "rippleEffect";
    float animateTime = 0.9f;
    float borderWidth = 2;
    std::shared_ptr<ZPArticle> article;
    std::string finalDateStr;
    std::vector<int64_t> clickUPArr;
    std::vector<std::shared_ptr<ui::Button>> clickUPBtnArr;
    std::vector<std::shared_ptr<ui::ProgressView>> clickUPViewArr;
    bool isShowSimpleArticle = false;
    int64_t oldClickBtnNO = 0;

    // The tap of the vote button with tag 0-4.
    void chooseTypeOfFive(ui::Button& sender);

    void layoutSubviews() override;
    void prepareForReuse() override;
    const char* typeName() const override { return "ZPCartoonGroupDetailCell"; }

    // The time text of a "yyyy-MM-dd HH:mm:ss" text at wall time `now`: "刚刚" under 5 minutes,
    // minutes up to an hour, hours under a day, else month, day and time as written.
    static std::string timeText(const std::string& datetime, double now);
    // What a count bar shows: its share of the total, a tenth for an emoticon without votes.
    static double barProgress(int64_t count, int64_t total);

private:
    void buildViews();
    void placeViews(double bodyY, double bodyHeight);
    void rebuildBody();
    void showCounts(bool animated);
    void refreshCounts(const std::shared_ptr<ZPArticle>& voted, int64_t articleId);

    // The body is rebuilt only for another record or width, so its pictures load once.
    const ZPArticle* bodyArticle_ = nullptr;
    double bodyWidth_ = -1;
    std::string avatarAddress_;
};
