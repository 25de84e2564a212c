/*
 * Checks the awarded-work table row: the heights from EndRewardWorksTableViewCell::getCellHeight
 * must match both a real table and the row's own stacked constraints, and grades, remarks,
 * pictures and taps must show and route as expected. awardedEntry builds a WorkDetailData with a
 * fixed author, award, pictures and three grade categories. row sizes a cell to the rule's height,
 * feeds it the entry and lays it out, in that order, so its constraint values can be read back.
 * AwardHostLog receives the row's taps, and AwardListHost puts entries in a table whose row
 * heights come from the same rule.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "activities/EndRewardWorksTableViewCell.h"
#include "kit/PicAndNumButton.h"
#include "model/ThemeSharePicData.h"
#include "model/WorkDetailData.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewController.h"
#include "posts/PostTapCarriers.h"
#include "support/TestEnv.h"
#include "ActivitiesTestSupport.h"

namespace {

using nlohmann::json;
using activities_test::ActivitiesTest;

// Records the row's host calls: more grows by 1 when the button carries a WorkDetailData and by
// 100 otherwise, so a value of 1 proves a single call that had data.
struct AwardHostLog : EndRewardWorksHost {
    int more = 0;
    int64_t author = -1;
    int64_t picture = -1;
    void moreBtnAction(PicAndNumButton& button) override { more += button.workDetailData ? 1 : 100; }
    void tapAuthorAction(TapAuthor& tap) override { author = tap.user_id; }
    void showPicOfAllScreen(PicDetailAllOfScreenTap& tap) override { picture = tap.num; }
};

// One ThemeSharePicData is added per overSizes value, with that value as its overSize flag;
// file_count is set separately, so a test can pair three pictures with type 6 or one picture with
// type 4.
std::shared_ptr<WorkDetailData> awardedEntry(int64_t type, int64_t fileCount, std::vector<int64_t> overSizes = {}) {
    auto e = std::make_shared<WorkDetailData>();
    e->type = type;
    e->file_count = fileCount;
    e->user_id_art = 77;
    e->nickName = "画师";
    e->award_name = "一等奖";
    e->create_time = "2016-06-01 10:20:00";
    for (int64_t over : overSizes) {
        auto p = std::make_shared<ThemeSharePicData>();
        p->path_t = "/pictures/a.jpg";
        p->overSize = over;
        e->picList.push_back(p);
    }
    // Three categories averaging 4, 3 and 5, which the grade buttons show and whose sum, 12,
    // becomes the like count.
    e->hd_info = std::make_shared<json>(json::parse(
        R"([{"name":"脑洞","avg":4},{"name":"主题","avg":3},{"name":"美化","avg":5}])"));
    return e;
}

std::shared_ptr<EndRewardWorksTableViewCell> row(const std::shared_ptr<WorkDetailData>& e,
                                                 const std::shared_ptr<EndRewardWorksHost>& host = nullptr) {
    auto cell = std::make_shared<EndRewardWorksTableViewCell>();
    cell->themeDetail_pvc = host;
    // The frame height comes from the same rule the tests compare against, and layoutIfNeeded runs
    // after the data is set, so the constraint values read later reflect this entry.
    cell->setFrame({0, 0, 320, EndRewardWorksTableViewCell::getCellHeight(nullptr, *e)});
    cell->setRewardListCellData(e);
    cell->layoutIfNeeded();
    return cell;
}

// The parts the row stacks, top to bottom.
double stacked(const EndRewardWorksTableViewCell& c) {
    // Sum of the six height constraints; the tests expect it to equal getCellHeight for the same
    // entry.
    return c.authorHeightConstrait + c.descriptionHeightConstraint + c.picHeightContraint + c.lineHeightConstraint +
           c.buttonHeightConstraint + c.remarHeightConstraint;
}

// A small host: awarded rows in a table, heights from the row's rule.
class AwardListHost : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    std::vector<std::shared_ptr<WorkDetailData>> entries;
    std::shared_ptr<ui::TableView> table;
    void viewDidLoad() override {
        setTitle("获奖作品");
        table = std::make_shared<ui::TableView>(view()->bounds());
        // shared_from_this needs the host to be owned by a shared_ptr already, as make_shared in
        // the test ensures.
        auto self = std::static_pointer_cast<AwardListHost>(shared_from_this());
        table->setDataSource(self);
        table->setDelegate(self);
        view()->addSubview(table);
    }
    long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(entries.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& indexPath) override {
        // Reuses a cell queued under EndRewardCell when it is an EndRewardWorksTableViewCell,
        // otherwise makes a new one; either way the row's entry is set fresh.
        auto cell = std::dynamic_pointer_cast<EndRewardWorksTableViewCell>(t.dequeueReusableCellWithIdentifier("EndRewardCell"));
        if (!cell) cell = std::make_shared<EndRewardWorksTableViewCell>();
        cell->setRewardListCellData(entries[static_cast<size_t>(indexPath.row)]);
        return cell;
    }
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override {
        // Heights use the same rule as row(), so the table's rows can be checked against it.
        return EndRewardWorksTableViewCell::getCellHeight(nullptr, *entries[static_cast<size_t>(indexPath.row)]);
    }
};

class AwardedRowTest : public ActivitiesTest {};

TEST_F(AwardedRowTest, RowsInAListTakeTheRuleHeights) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    d.useService(service);
    auto host = std::make_shared<AwardListHost>();
    // Type 6 with three pictures, the second flagged oversize, plus a description and one judge
    // remark; the second entry is a type 4 single picture.
    auto first = awardedEntry(6, 3, {0, 1, 0});
    first->description_art = "夏天的猫咪在窗台上睡觉";
    first->c_list = std::make_shared<json>(json::array(
        {{{"givers_avatar", service.url("/pictures/j.jpg")}, {"givers_name", "评委 阿喵"}, {"givers_content", "构图有趣，色彩大胆，值得一看"}}}));
    auto second = awardedEntry(4, 1, {0});
    second->award_name = "二等奖";
    host->entries = {first, second};
    d.showInNavigation(host);
    d.settle();
    const auto rows = d.rows(host->table.get());
    ASSERT_EQ(rows.size(), 2u);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_NEAR(rows[i].cell->frame().height(), EndRewardWorksTableViewCell::getCellHeight(nullptr, *host->entries[i]), 1e-9);
    EXPECT_NE(std::find(rows[0].texts.begin(), rows[0].texts.end(), "一等奖"), rows[0].texts.end());
    EXPECT_NE(std::find(rows[0].texts.begin(), rows[0].texts.end(), "评委 阿喵"), rows[0].texts.end());
    // Saves an image of the rendered rows to the temp directory; nothing asserts on it.
    d.screenshot(test::tempDir() / "awarded-rows.png");
}

TEST_F(AwardedRowTest, HeightsFollowTheRecord) {
    test::UiDriver d(test::UiDriver::kSmallScreen);
    // Fixed metrics make text heights predictable, so the sums below are exact.
    useFixedMetrics();
    // Three pictures, no description, no remark: 90.1 + 86 + 0.1 + 48 + 0.1.
    EXPECT_NEAR(EndRewardWorksTableViewCell::getCellHeight(nullptr, *awardedEntry(6, 3, {0, 0, 0})), 224.3, 1e-9);
    // One wide picture: (320 - 60) x 0.46875 = 121.875, with the long-picture mark.
    auto wide = awardedEntry(6, 1, {1});
    EXPECT_NEAR(EndRewardWorksTableViewCell::getCellHeight(nullptr, *wide), 90.1 + 121.875 + 0.1 + 48 + 0.1, 1e-9);
    auto cell = row(wide);
    // Width 260 times 0.46875 gives 121.875 for a single wide picture.
    EXPECT_NEAR(cell->picHeightContraint, 121.875, 1e-9);
    auto pictures = cell->picBackView->subviews();
    ASSERT_EQ(pictures.size(), 1u);
    // The picture is 195 wide, three quarters of 260, and starts at x 15.
    EXPECT_EQ(pictures[0]->frame(), gfx::Rect(15, 0, 195, 121.875));
    ASSERT_EQ(pictures[0]->subviews().size(), 1u);
    // The long-picture mark is 25 by 15 in the picture's bottom-right corner: 195 - 25 = 170 and
    // 121.875 - 15 = 106.875.
    EXPECT_EQ(pictures[0]->subviews()[0]->frame(), gfx::Rect(170, 106.875, 25, 15));
    // A single picture (type 4) is W - 60 square.
    EXPECT_NEAR(EndRewardWorksTableViewCell::getCellHeight(nullptr, *awardedEntry(4, 1, {0})), 90.1 + 260 + 0.1 + 48 + 0.1, 1e-9);
}

TEST_F(AwardedRowTest, RuleAndLayoutAgreeOnRemarksAndDescriptions) {
    test::UiDriver d(test::UiDriver::kSmallScreen);
    useFixedMetrics();
    struct Case {
        const char* remark;
        const char* description;
    };
    // Remarks of 7 and 8 characters, a one-character remark and a long wrapping one, with and
    // without descriptions, to check that layout and rule agree.
    const std::vector<Case> cases = {
        {"一二三四五六七", ""},
        {"一二三四五六七八", "说明"},
        {"好", ""},
        {"这幅画的构图非常有意思，颜色也很大胆，值得一看", "很长的说明文字会换行很长的说明文字会换行"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remark);
        auto e = awardedEntry(6, 3, {0, 0, 0});
        e->description_art = c.description;
        e->c_list = std::make_shared<json>(json::array(
            {{{"givers_avatar", "/pictures/j.jpg"}, {"givers_name", "评委"}, {"givers_content", c.remark}}}));
        auto cell = row(e);
        EXPECT_NEAR(stacked(*cell), EndRewardWorksTableViewCell::getCellHeight(nullptr, *e), 1e-9);
        EXPECT_GE(cell->commentHeightConstraint, 0);
        // The bubble fits in the remark part.
        auto bubble = std::dynamic_pointer_cast<ui::Label>(cell->remarkView->subviews()[2]);
        ASSERT_TRUE(bubble);
        // The bubble text is the remark prefixed by three spaces.
        EXPECT_EQ(bubble->text(), std::string("   ") + c.remark);
        EXPECT_LE(bubble->frame().maxY(), cell->remarHeightConstraint);
    }
    // 7 and 8 characters: both on one 13-point line (15.6), so the remark block is 15.6 + 70.
    auto seven = awardedEntry(6, 3, {0, 0, 0});
    seven->c_list = std::make_shared<json>(json::array({{{"givers_content", "一二三四五六七"}}}));
    auto eight = awardedEntry(6, 3, {0, 0, 0});
    eight->c_list = std::make_shared<json>(json::array({{{"givers_content", "一二三四五六七八"}}}));
    // 85.6 is one 15.6 line plus the fixed 70 of the remark block, for both 7 and 8 characters.
    EXPECT_NEAR(row(seven)->remarHeightConstraint, 85.6, 1e-9);
    EXPECT_NEAR(row(eight)->remarHeightConstraint, 85.6, 1e-9);
    // Without a remark the part is 0.1 and nothing is negative.
    auto none = row(awardedEntry(6, 3, {0, 0, 0}));
    // Without c_list the remark part collapses to 0.1 rather than 0, and the comment constraint is
    // exactly 0.
    EXPECT_NEAR(none->remarHeightConstraint, 0.1, 1e-9);
    EXPECT_EQ(none->commentHeightConstraint, 0);
}

TEST_F(AwardedRowTest, GradesShowTheTotalAndTheAverages) {
    test::UiDriver d(test::UiDriver::kSmallScreen);
    auto cell = row(awardedEntry(6, 3, {0, 0, 0}));
    // The like count is the sum of the averages: 4 + 3 + 5 = 12.
    EXPECT_EQ(cell->likeBtn->titleForState(ui::ControlStateNormal), "12");
    const std::vector<std::shared_ptr<PicAndNumButton>> buttons = {cell->brainBtn, cell->subjectBtn, cell->beautifyBtn};
    const std::vector<std::string> names = {"脑洞", "主题", "美化"};
    const std::vector<std::string> values = {"4", "3", "5"};
    for (size_t i = 0; i < 3; ++i) {
        const auto title = buttons[i]->attributedTitleForState(ui::ControlStateNormal);
        ASSERT_TRUE(title);
        // Each grade title is the category name, three spaces and its average, and the buttons are
        // disabled.
        EXPECT_EQ(title->text(), names[i] + "   " + values[i]);
        EXPECT_FALSE(buttons[i]->isEnabled());
    }
    EXPECT_EQ(cell->likeBtn->frame(), gfx::Rect(10, 0, 65, 48));
    // The first grade button starts at 85: the like button's 10 + 65, plus a 10-point gap.
    EXPECT_EQ(cell->brainBtn->frame().x(), 85);
    EXPECT_EQ(cell->rewardLabel->text(), "一等奖");
    // Fewer than three categories: empty buttons at 0.
    auto shortInfo = awardedEntry(6, 0);
    shortInfo->hd_info = std::make_shared<json>(json::parse(R"([{"name":"脑洞","avg":4}])"));
    auto partial = row(shortInfo);
    // With one category the total is 4, and the missing categories show an empty name and 0.
    EXPECT_EQ(partial->likeBtn->titleForState(ui::ControlStateNormal), "4");
    EXPECT_EQ(partial->beautifyBtn->attributedTitleForState(ui::ControlStateNormal)->text(), "   0");
}

TEST_F(AwardedRowTest, TapsGoToTheHostAndThePortraitTakesImageViewsOnly) {
    auto host = std::make_shared<AwardHostLog>();
    auto screen = std::make_shared<ui::ViewController>();
    test::UiDriver d(test::UiDriver::kSmallScreen);
    d.show(screen);
    auto cell = row(awardedEntry(6, 3, {0, 0, 0}), host);
    screen->view()->addSubview(cell);
    d.settle();
    d.tap(*cell->authorImageView);
    EXPECT_EQ(host->author, 77);
    // Tapping the third picture reports 1003 as its tap number.
    d.tap(*cell->picBackView->subviews()[2]);
    EXPECT_EQ(host->picture, 1003);
    d.tap(*cell->moreBtn2);
    // more == 1 means moreBtn2 carried the entry's data and fired once.
    EXPECT_EQ(host->more, 1);
    EXPECT_EQ(cell->moreBtn2->frame(), gfx::Rect(235, 30, 40, 40));
    ui::Touch onImage;
    onImage.view = cell->authorImageView;
    ui::Touch onLabel;
    onLabel.view = cell->authorName;
    ui::TapGestureRecognizer any;
    // The cell's gesture check accepts a touch whose view is the author image view and rejects one
    // on the author name label.
    EXPECT_TRUE(cell->gestureRecognizerShouldReceiveTouch(any, onImage));
    EXPECT_FALSE(cell->gestureRecognizerShouldReceiveTouch(any, onLabel));
}

}  // namespace
