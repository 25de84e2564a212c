/*
 * Tests for the description row's two admin pictures, which rotate on a timer from a position
 * shared by every row and reset before each test and case. They also cover the row's timer
 * lifetime and its height from the description text. SetUp serves each admin a PNG of its own
 * size, so shown() can tell from a view's image width which admin it displays. place() puts a 375
 * × 120 row on a shown controller's view. Tests then set the admin list and move the driver's
 * clock by the cell's rotation interval and zoom duration.
 */
#include "TopicsTestSupport.h"

#include "platform/base/Weak.h"
#include "platform/gfx/Context.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "topics/HuaTiErJiTableViewCell.h"

namespace {

// Admin i's picture is a PNG of (i + 2) × (i + 2) pixels, so a view's picture names its admin.
class DescriptionRowTest : public topics_test::TopicsTest {
protected:
    void SetUp() override {
        TopicsTest::SetUp();
        // The position is shared by all rows, so it is reset here to keep earlier tests from
        // changing where this one starts.
        HuaTiErJiTableViewCell::resetRotationPosition();
        for (int i = 0; i < 4; ++i) {
            auto ctx = gfx::Context::create({static_cast<double>(i + 2), static_cast<double>(i + 2)}, 1);
            const auto png = ctx->makeImage().pngData();
            service.replyAt("/pics/admin" + std::to_string(i) + ".png",
                            test::FakeReply::text(std::string(png.begin(), png.end()), "image/png"));
        }
    }
    // User ids start at 100. Admin i's picture URL is the fake service's PNG for i.
    std::shared_ptr<const TopicAdmins> admins(int n) {
        auto list = std::make_shared<TopicAdmins>();
        for (int i = 0; i < n; ++i) {
            auto a = std::make_shared<AdminTopicData>();
            a->user_id = 100 + i;
            a->path_square = service.url("/pics/admin" + std::to_string(i) + ".png");
            list->push_back(a);
        }
        return list;
    }
    // The admin a picture view shows (-1: none of them).
    static int shown(const ui::ImageView& view) {
        const auto size = view.image().size();
        // A 4-pixel-wide image means admin 2; a null image gives −1. Only the width is read.
        return view.image().isNull() ? -1 : static_cast<int>(size.width) - 2;
    }
    // The big picture first, then the small one.
    std::vector<int> pictures() const { return {shown(*row->adminImage), shown(*row->adminSmallImage)}; }
    // A row on a window.
    void place(test::UiDriver& d) {
        host = std::make_shared<ui::ViewController>();
        d.show(host);
        row = std::make_shared<HuaTiErJiTableViewCell>();
        row->setFrame({0, 0, 375, 120});
        host->view()->addSubview(row);
    }

    std::shared_ptr<ui::ViewController> host;
    std::shared_ptr<HuaTiErJiTableViewCell> row;
};

// With 3 admins the pictures read {1, 2} after the list and after each tick. With 4 they go {1,
// 2}, {0, 1}, {3, 0}. Each tick waits the interval and then the zoom duration. Once the zoom has
// run, the big picture is opaque and untransformed again.
TEST_F(DescriptionRowTest, PicturesRotateThroughTheAdministratorsFromTheSharedPosition) {
    struct Case {
        int admins;
        std::vector<std::vector<int>> steps;  // after the list, then after each tick settles
    } cases[] = {
        {3, {{1, 2}, {1, 2}, {1, 2}}},
        {4, {{1, 2}, {0, 1}, {3, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.admins);
        HuaTiErJiTableViewCell::resetRotationPosition();
        test::UiDriver d(test::UiDriver::kMediumScreen);
        place(d);
        row->setArrayAdmins(admins(c.admins));
        d.settle();
        EXPECT_EQ(pictures(), c.steps[0]);
        for (size_t tick = 1; tick < c.steps.size(); ++tick) {
            d.advance(HuaTiErJiTableViewCell::kRotationInterval);
            d.advance(HuaTiErJiTableViewCell::kZoomDuration);
            d.settle();
            EXPECT_EQ(pictures(), c.steps[tick]) << "tick " << tick;
            EXPECT_EQ(row->adminImage->alpha(), 1);
            EXPECT_TRUE(row->adminImage->transform().isIdentity());
        }
    }
}

// One interval without the zoom duration leaves the zoom in progress. The pictures read {0, 1},
// and the big picture is at alpha 0 with a non-identity transform.
TEST_F(DescriptionRowTest, DuringTheZoomTheTicksFirstTwoShow) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    place(d);
    row->setArrayAdmins(admins(3));
    d.settle();
    d.advance(HuaTiErJiTableViewCell::kRotationInterval);
    d.settle();
    EXPECT_EQ(pictures(), (std::vector<int>{0, 1}));
    EXPECT_EQ(row->adminImage->alpha(), 0);
    EXPECT_FALSE(row->adminImage->transform().isIdentity());
}

// One admin gives no timer and leaves the position at 0. Lists of 3 and then 4 admins keep the
// same timer. Off the window the timer is dropped, and 10 s change nothing. Back on the window,
// one interval moves the position. The weak pointer's expiry shows nothing else still owns the
// freed row, and the position stays put afterwards.
TEST_F(DescriptionRowTest, OneTimerForAnyNumberOfListsNoneBelowTwoAndNoneOffTheWindow) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    place(d);
    row->setArrayAdmins(admins(1));
    EXPECT_FALSE(row->timer());
    EXPECT_EQ(HuaTiErJiTableViewCell::rotationPosition(), 0u);
    row->setArrayAdmins(admins(3));
    auto first = row->timer();
    ASSERT_TRUE(first);
    row->setArrayAdmins(admins(4));
    EXPECT_EQ(row->timer(), first);
    d.settle();

    // Waiting for reuse, the row loads nothing; shown again it goes on.
    const auto position = HuaTiErJiTableViewCell::rotationPosition();
    row->removeFromSuperview();
    EXPECT_FALSE(row->timer());
    d.advance(10);
    EXPECT_EQ(HuaTiErJiTableViewCell::rotationPosition(), position);
    host->view()->addSubview(row);
    ASSERT_TRUE(row->timer());
    d.advance(HuaTiErJiTableViewCell::kRotationInterval);
    EXPECT_NE(HuaTiErJiTableViewCell::rotationPosition(), position);

    // A freed row ticks no more.
    const auto later = HuaTiErJiTableViewCell::rotationPosition();
    std::weak_ptr<HuaTiErJiTableViewCell> gone = row;
    row->removeFromSuperview();
    row.reset();
    EXPECT_TRUE(gone.expired());
    d.advance(10);
    EXPECT_EQ(HuaTiErJiTableViewCell::rotationPosition(), later);
}

// With fixed metrics a short line is 14 × 1.2 = 16.8 high, and empty or absent text is 0. The row
// is that height plus 100, the top view plus 50, and the label sits at (116, 25) and is 201 wide.
// The cell is never placed on a window here.
TEST_F(DescriptionRowTest, TheRowIsTheTextHeightPlusAHundred) {
    useFixedMetrics();
    test::UiDriver d(test::UiDriver::kMediumScreen);
    struct Case {
        std::optional<std::string> text;
        double height;  // of the text
    } cases[] = {{"短句", 14 * 1.2}, {std::string(), 0}, {std::nullopt, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("(absent)"));
        HuaTiErJiTableViewCell cell;
        cell.setStrDescirption(c.text);
        EXPECT_NEAR(cell.frame().height(), c.height + 100, 1e-4);
        EXPECT_NEAR(cell.conHeightTopView, c.height + 50, 1e-9);
        const auto frame = cell.labDescription->frame();
        EXPECT_EQ(frame.origin, gfx::Point(116, 25));
        EXPECT_EQ(frame.size.width, 201);
        EXPECT_NEAR(frame.size.height, c.height, 1e-9);
        EXPECT_EQ(cell.frame().width(), 375);
    }
}

}  // namespace
