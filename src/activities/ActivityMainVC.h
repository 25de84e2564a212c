#pragma once
#include <memory>
#include <string>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

class EndRewardWorksVC;
class EndWorksTotalVC;

namespace ui {
class Button;
}

// An activity's entries on two pages side by side, switched by the two title buttons or by
// swiping. Finished layout (ifEnd): "获奖作品" (awarded list) and "全部作品" (grid); running
// layout: "最新" and "最热" grids with the join and review bar. The "self_work" button opens the
// viewer's own entries. Inputs: ifEnd, totalOrReward, activity_id, ActivityName.
class ActivityMainVC : public ui::ViewController,
                       public ui::ScrollViewDelegate,
                       public ui::GestureRecognizerDelegate,
                       public ui::KeyValueCoding {
public:
    static constexpr const char* kInterfaceFile = "ActivityMainVC";
    static constexpr double kBottomHeight = 60;

    ActivityMainVC();
    ~ActivityMainVC() override;
    const char* typeName() const override { return "ActivityMainVC"; }

    // "ifEnd" (flag, or "1"/"0"), "totalOrReward", "activity_id", "ActivityName" (texts or numbers).
    bool setValueForKey(const std::string& key, const std::any& value) override;

    bool ifEnd = false;
    std::string totalOrReward;
    std::string activity_id;
    std::string ActivityName;

    std::shared_ptr<ui::View> bottomView;
    std::shared_ptr<ui::View> ingBottomView;
    std::shared_ptr<ui::Button> canjiaButton;
    std::shared_ptr<ui::Button> pingshenButton;
    std::shared_ptr<ui::Button> rewardButton;
    std::shared_ptr<ui::Button> totoalButton;
    std::shared_ptr<ui::ScrollView> scrViewBackground;
    std::shared_ptr<EndRewardWorksVC> vcEndReward;
    std::shared_ptr<EndWorksTotalVC> vcEndTotal;
    std::shared_ptr<EndWorksTotalVC> vcIngNew;
    std::shared_ptr<EndWorksTotalVC> vcIngHot;
    long currentIndex = 0;

    void rewardBtnAction();
    void totoalBtnAction();
    void updateButtonState();
    void canjiaBtnAction();
    void pingshenBtnAction();
    void selfWorkBtnAction();
    void backBtnAction();

    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    std::shared_ptr<ActivityMainVC> self();
    void pushLogin();
    void addPage(const std::shared_ptr<ui::ViewController>& child, const gfx::Rect& frame);
};
