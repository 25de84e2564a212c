#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "home_earlier/first_generation/ZPNewEliteTVC.h"
#include "kit/ZPVidOraVCProtocol.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

class ZPMinePageVC;
namespace ui {
class BarButtonItem;
class Label;
class View;
}  // namespace ui

// The topic-content container ("Main" / "ZPNewTopicContentVC"): the featured topic list with
// its banner (page 0) and the mine feed (page 1) in a horizontal pager under two page buttons
// and an underline, with a refresh button for the page in view. Topics open the first-
// generation topic detail, banner posts the post detail, the mine feed's posts the first-
// generation post detail. Each time it comes on screen it opens the topic left under the user
// default "topic_push_value" (a decimal id as text) and removes the key.
class ZPNewTopicContentVC : public ui::ViewController,
                            public ui::ScrollViewDelegate,
                            public ZPNewEliteTVCProtocol,
                            public ZPNewEliteTVCHideCoverView,
                            public ZPVidOraVCProtocol {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "ZPNewTopicContentVC";
    static constexpr const char* kTopicPushKey = "topic_push_value";

    ZPNewTopicContentVC();
    ~ZPNewTopicContentVC() override;

    std::shared_ptr<ui::ScrollView> myScrollContent;
    std::shared_ptr<ZPMinePageVC> zpMinePageVC;
    std::shared_ptr<ui::Label> myHeadHorizLineLab;
    std::shared_ptr<ui::View> myNaviHeader;
    std::shared_ptr<ui::View> rightCoverView;
    std::shared_ptr<ZPNewEliteTVC> zpNewEliteTVC;
    // The refresh button (its action is clickFresh).
    std::weak_ptr<ui::BarButtonItem> clickFreshItem;

    // A topic id left as text: a whole positive decimal number, else nothing.
    static std::optional<int64_t> pushedTopicId(std::string_view text);

    // ---- actions
    void clickToday();
    void clickHot();
    // Refreshes the page in view (0 the featured list, 1 the mine feed).
    void clickFresh();

    // ---- ZPNewEliteTVCProtocol
    void jumpTopicDetail(int64_t themeId) override;
    void jumpVidOraDetail(int64_t vidOraId) override;
    void hideCoverView(bool hide) override;
    // ---- ZPVidOraVCProtocol (the mine feed)
    void jumpListDetailWithVidOraData(const std::shared_ptr<Result>& vidOra) override;
    void jumpToTopicWithVidOraData(const std::shared_ptr<Result>& vidOra) override;
    void jumpToTopicWithThemeData(const std::shared_ptr<Result>& theme) override;
    // The mine feed sends neither; nothing happens.
    void jumpToCartoonWithCartoon(const std::shared_ptr<ZPCartoonGroup>&) override {}
    void tipShowWithStr(const std::string&, int32_t) override {}

    // ---- ui::ViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;
    // ---- ui::ScrollViewDelegate
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    const char* typeName() const override { return "ZPNewTopicContentVC"; }

private:
    std::shared_ptr<ZPNewTopicContentVC> self();
    void displayContentController(const std::shared_ptr<ui::ViewController>& child, const gfx::Rect& frame);
    void openPushedTopic();
    bool appearedOnce_ = false;
};
