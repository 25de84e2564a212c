#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "comics/ListArticleInfo.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/TableViewController.h"

struct ZPArticle;
struct ZPBanner;
namespace ui {
class AlertView;
class Button;
class ImageView;
class Label;
}  // namespace ui

// One single comic full screen (the segue "segueArticleVC" of the comics screen): a header
// with author, time, read count and title, the comic as one simple comic row, and a footer
// button naming the next comic. Opened from the newest comics grid it walks the grid's list:
// a pull past the top loads the previous comic, the end of the list (or the button) the next.
// A floating bar holds back, like and share.
//
// Inputs by name, set before the view loads (one of): "listArticleInfo" (a ListArticleInfo)
// with "inputArrOfArticle" (the grid's list), "banner" (a ZPBanner), "single_push_string"
// (a comic id as text).
class ZPShowArticleTVC : public ui::TableViewController, public ui::KeyValueCoding {
public:
    static constexpr const char* kPageName = "单幅漫画";
    static constexpr double kTransitionOut = 0.3;
    static constexpr double kTransitionPause = 0.01;
    static constexpr double kTransitionIn = 0.5;
    // A like or its sign-in check that reached no service says so, as every failed request.
    static constexpr const char* kNetworkFailureText = "哎呀糟糕，网络不通Kiru爬不过去鸟！";

    ZPShowArticleTVC();
    ~ZPShowArticleTVC() override;

    bool setValueForKey(const std::string& key, const std::any& value) override;

    std::shared_ptr<ZPArticle> article;
    std::shared_ptr<ZPBanner> banner;
    std::string single_push_string;
    std::shared_ptr<ListArticleInfo> listArticleInfo;
    std::shared_ptr<ListArticleItems> inputArrOfArticle;
    std::shared_ptr<ui::ImageView> myAuthorImage;
    std::shared_ptr<ui::Label> myAuthorName;
    std::shared_ptr<ui::ImageView> myAuthorSex;
    std::shared_ptr<ui::Label> myArticleTime;
    std::shared_ptr<ui::Label> myArticleReadedTime;
    std::shared_ptr<ui::Label> myArticleTitle;
    std::shared_ptr<ui::Button> myNextArticleButton;
    float screenWidth = 0;
    gfx::Point funcViewOldCenter;
    std::shared_ptr<ui::View> funcView;
    std::shared_ptr<ui::AlertView> alertView;
    std::shared_ptr<ui::Button> loveBtn;
    int32_t currentArticleNoInDataArr = 0;
    bool isUserClickedLove = false;

    // The id asked for first, as text ("" when there is none).
    const std::string& articleIdText() const { return articleId_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // ---- actions
    void clickBack();
    void clickLove();
    void clickShare();
    void clickNextArticleBtn();
    void swipeFromRtoL();
    // The pull header's and the footer's moves.
    void loadPreviousArticle();
    void loadNextArticle();

    const char* typeName() const override { return "ZPShowArticleTVC"; }

private:
    std::shared_ptr<ZPShowArticleTVC> self();
    void createFuncView();
    void buildHeaderAndFooter();
    void fillHeader();
    void showFirstArticle(const std::shared_ptr<ZPArticle>& first);
    void moveTo(int32_t position, bool down);
    void transition(bool down);
    void likeStep();
    void showNetworkFailure();
    // The sign-in check's answer: its transport failure, or its "result".
    void checkLoginAnswered(const std::optional<std::string>& failed, int64_t result);
    void endControls();
    void setLoveButton(bool loved);
    // The entry shown, when the reader walks a list and its position is inside it.
    std::shared_ptr<ListArticleInfo> entryAt(int32_t position) const;

    std::string articleId_;
    bool moving_ = false;
};
