// The theme page's post cards: rows per post, heights and what each row shows.
#include "ThemesTestSupport.h"

#include "kit/AttachIdButton.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "posts/PortraitsLikeCell.h"
#include "posts/VidOraListCells.h"

namespace themes_test {
namespace {

using Kind = ZpThemeDetailNewVC::RowKind;

// Each case gives a description and a like count, then the row count and row kinds `rowCountFor`
// and `rowKindFor` should return. Both are called on the class with a bare `VidOraArticleInfo`, so
// no page or table is built. In these cases the Description row appears only with a non-empty
// text, and the Likers row only with likes above zero. For example, "" with 3 likes gives Author,
// Picture, Likers, Buttons, which is 4 rows.
TEST(ThemeRows, RowsFollowDescriptionAndLikes) {
    struct Case {
        const char* desc;
        int64_t likes;
        long rows;
        std::vector<Kind> kinds;
    };
    const Case cases[] = {
        {"有描述", 0, 4, {Kind::Author, Kind::Picture, Kind::Description, Kind::Buttons}},
        {"", 0, 3, {Kind::Author, Kind::Picture, Kind::Buttons}},
        {"", 3, 4, {Kind::Author, Kind::Picture, Kind::Likers, Kind::Buttons}},
        {"有描述", 1500, 5, {Kind::Author, Kind::Picture, Kind::Description, Kind::Likers, Kind::Buttons}},
    };
    for (const auto& c : cases) {
        // Two cases share the empty description, so the like count is added to tell them apart in
        // a failure.
        SCOPED_TRACE(std::string(c.desc) + " " + std::to_string(c.likes));
        VidOraArticleInfo post;
        post.vidOra_desc = c.desc;
        post.like_count = c.likes;
        // If the count is wrong, the ASSERT ends the test before `kinds` is indexed past its size.
        ASSERT_EQ(ZpThemeDetailNewVC::rowCountFor(post), c.rows);
        for (long row = 0; row < c.rows; ++row) EXPECT_EQ(ZpThemeDetailNewVC::rowKindFor(post, row), c.kinds[static_cast<size_t>(row)]);
    }
}

// Post 801 is by the signed-in user 10001, with a three-line text, 1500 likes, liked, two likers
// and kind 2. Post 802 is by 10003, with no text, no likes and kind 1. That gives 5 rows in
// section 0 and 3 in section 1.
TEST_F(ThemePageTest, CardRowsShowThePost) {
    service.reply("show_singlepic2_theme",
                  ok(themeRecord(json::array({themePost(801, 10001, "第一行\n第二行\n第三行", 1500, true,
                                                        json::array({json{{"user_id", 10004}}, json{{"user_id", 10005}, {"avatar_path", "b.jpg"}}}), 2),
                                              themePost(802, 10003, "", 0, false, json::array(), 1)}))));
    signIn(10001);
    open();
    auto& table = *page->mainTableView;
    EXPECT_EQ(table.numberOfRowsInSection(0), 5);
    EXPECT_EQ(table.numberOfRowsInSection(1), 3);
    const double W = driver.screenSize().width;
    EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(table, ui::IndexPath::forRow(0, 0)), 70);
    // The picture row takes the screen width less 22, the same width as the author row's back
    // view.
    EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(table, ui::IndexPath::forRow(1, 0)), W - 22);
    // Three 14-point lines plus 10.
    const double lines = gfx::Font::system(14).lineHeight() * 3;
    // The tolerance of one point absorbs rounding in the measured text height.
    EXPECT_NEAR(page->heightForRowAtIndexPath(table, ui::IndexPath::forRow(2, 0)), lines + 10, 1.0);
    EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(table, ui::IndexPath::forRow(3, 0)), 50);
    EXPECT_DOUBLE_EQ(page->heightForRowAtIndexPath(table, ui::IndexPath::forRow(4, 0)), 39);

    // Own post: no follow button; kind 2 reads "最热" in red.
    auto author = std::dynamic_pointer_cast<VidOraListAuthorCell>(page->cellForRowAtIndexPath(table, ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(author);
    // The follow button is hidden because `author_user_id` 10001 equals the signed-in user.
    EXPECT_TRUE(author->friendshipBtn->isHidden());
    EXPECT_EQ(author->recLabel->text(), "最热");
    EXPECT_EQ(author->recLabel->textColor(), gfx::Color::fromRGB255(255, 4, 4));
    auto other = std::dynamic_pointer_cast<VidOraListAuthorCell>(page->cellForRowAtIndexPath(table, ui::IndexPath::forRow(0, 1)));
    EXPECT_EQ(other->recLabel->text(), "推荐");
    // Post 802's author has both friend flags at 0 and is someone else, so the button shows its
    // plain follow title.
    EXPECT_FALSE(other->friendshipBtn->isHidden());
    EXPECT_EQ(other->friendshipBtn->titleForState(ui::ControlStateNormal), "关注");

    auto likers = std::dynamic_pointer_cast<PortraitsLikeCell>(page->cellForRowAtIndexPath(table, ui::IndexPath::forRow(3, 0)));
    ASSERT_TRUE(likers);
    EXPECT_EQ(likers->detailLikeBtn()->titleForState(ui::ControlStateNormal), "更多");
    // `anyId` carries post 801's id on the more button.
    EXPECT_EQ(likers->detailLikeBtn()->anyId, 801);
    const auto& slots = likers->arrayPortraits();
    ASSERT_GE(slots.size(), 2u);
    EXPECT_FALSE(slots[0]->isHidden());
    // The first liker has no `avatar_path`, so its slot shows the placeholder image; the second
    // has one.
    EXPECT_TRUE(slots[0]->image().sameBitmap(gfx::Image::named("placeholder_unLogin.png")));
    EXPECT_FALSE(slots[1]->isHidden());
    // Slots past the two likers stay hidden.
    for (size_t i = 2; i < slots.size(); ++i) EXPECT_TRUE(slots[i]->isHidden());

    auto bar = std::dynamic_pointer_cast<VidOraListFunCell>(page->cellForRowAtIndexPath(table, ui::IndexPath::forRow(4, 0)));
    ASSERT_TRUE(bar);
    // 1500 likes read as "1K"; the comment count 3 comes from `themePost`'s fixed value.
    EXPECT_EQ(bar->likeCount->text(), "1K");
    EXPECT_EQ(bar->commentCount->text(), "3");
    // A liked post shows goodNew_no.png and an unliked one goodNew.png. The buttons' `anyId`
    // equals their section here: 0 and 1.
    EXPECT_TRUE(bar->addLikeBtn->imageForState(ui::ControlStateNormal).sameBitmap(gfx::Image::named("goodNew_no.png")));
    EXPECT_EQ(bar->addLikeBtn->anyId, 0);
    auto bar2 = std::dynamic_pointer_cast<VidOraListFunCell>(page->cellForRowAtIndexPath(table, ui::IndexPath::forRow(2, 1)));
    EXPECT_TRUE(bar2->addLikeBtn->imageForState(ui::ControlStateNormal).sameBitmap(gfx::Image::named("goodNew.png")));
    EXPECT_EQ(bar2->moreBtn->anyId, 1);
}

// The author row's white band is 60 high like its border band (the post cells' own look); a
// fill, the first or a reused row's, leaves it so.
TEST_F(ThemePageTest, TheAuthorBandKeepsItsSixtyPointsAtEveryFill) {
    // Both posts are by other users with no text or likes, so each section holds Author, Picture
    // and Buttons.
    service.reply("show_singlepic2_theme",
                  ok(themeRecord(json::array({themePost(801, 10002, "", 0), themePost(802, 10003, "", 0)}))));
    signIn(10001);
    open();
    auto& table = *page->mainTableView;
    const double W = driver.screenSize().width;
    // The third pass asks for section 0 again after section 1 has been filled.
    for (long section : {0L, 1L, 0L}) {
        SCOPED_TRACE(section);
        auto author = std::dynamic_pointer_cast<VidOraListAuthorCell>(page->cellForRowAtIndexPath(table, ui::IndexPath::forRow(0, section)));
        ASSERT_TRUE(author);
        // The band is inset 10 on each side, and the back view a further 1 inside it, which is
        // where W - 20 and W - 22 come from.
        EXPECT_EQ(author->boundView->frame(), gfx::Rect(10, 0, W - 20, 60));
        EXPECT_EQ(author->backView->frame(), gfx::Rect(1, 1, W - 22, 60));
    }
}

TEST_F(ThemePageTest, LikerSlotsOverflowAndTheFollowStates) {
    json many = json::array();
    // The 30 likers, each with an avatar, are more than the cell has slots.
    for (int i = 0; i < 30; ++i) many.push_back(json{{"user_id", 20000 + i}, {"avatar_path", "p.jpg"}});
    auto followed = themePost(802, 10003, "", 0);
    // Both flags set should read as mutual following; `is_m_friend` alone, on post 803, reads as
    // followed only.
    followed["is_m_friend"] = 1;
    followed["is_friend_m"] = 1;
    auto followedOnly = themePost(803, 10004, "", 0);
    followedOnly["is_m_friend"] = 1;
    service.reply("show_singlepic2_theme",
                  ok(themeRecord(json::array({themePost(801, 10002, "", 30, false, many), followed, followedOnly}))));
    signIn(10001);
    open();
    auto& table = *page->mainTableView;
    auto likers = std::dynamic_pointer_cast<PortraitsLikeCell>(page->cellForRowAtIndexPath(table, ui::IndexPath::forRow(2, 0)));
    ASSERT_TRUE(likers);
    for (const auto& slot : likers->arrayPortraits()) EXPECT_FALSE(slot->isHidden());
    // Every slot is shown, but there are fewer than 30, so likers beyond the slots get no slot of
    // their own.
    EXPECT_LT(likers->arrayPortraits().size(), 30u);

    struct Case {
        long section;
        const char* title;
        const char* icon;
    };
    for (const Case& c : {Case{1, "互相关注", "friendsNew.png"}, Case{2, "已关注", "focusedNew.png"}}) {
        SCOPED_TRACE(c.title);
        auto cell = std::dynamic_pointer_cast<VidOraListAuthorCell>(page->cellForRowAtIndexPath(table, ui::IndexPath::forRow(0, c.section)));
        EXPECT_EQ(cell->friendshipBtn->titleForState(ui::ControlStateNormal), c.title);
        // In both followed states the button takes no touches.
        EXPECT_FALSE(cell->friendshipBtn->isUserInteractionEnabled());
        EXPECT_TRUE(cell->friendShipImage->image().sameBitmap(gfx::Image::named(c.icon)));
    }
}

// Without `signIn`, `myPersonLoginInfo` stays null from SetUp, and SetUp's default posts by 10002
// and 10003 are shown.
TEST_F(ThemePageTest, SignedOutHidesEveryFollowButton) {
    open();
    auto cell = std::dynamic_pointer_cast<VidOraListAuthorCell>(
        page->cellForRowAtIndexPath(*page->mainTableView, ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->friendshipBtn->isHidden());
    EXPECT_TRUE(cell->friendShipImage->isHidden());
}

}  // namespace
}  // namespace themes_test
