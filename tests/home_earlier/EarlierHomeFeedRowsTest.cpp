// The post sections of the earlier feeds: rows of a post, how each row shows the post, cards.
#include "EarlierFeedsTestSupport.h"

#include <functional>

#include "home_earlier/second_generation/UITapGestureRecognizerForTopicDetail.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "posts/PortraitsLikeCell.h"
#include "posts/VidOraDetailCells.h"
#include "posts/VidOraListCells.h"

namespace earlier_feeds_test {
namespace {

using Kind = HomeVidOraFeedTableVC::RowKind;

// Compares pixels with the asset loaded by that name, so a check passes only when the cell shows
// that picture, whatever image object it holds.
bool isPicture(const gfx::Image& image, const std::string& name) { return image.sameBitmap(gfx::Image::named(name)); }

class EarlierHomeFeedRowsTest : public EarlierFeedTest {
protected:
    // Asks the feed's data source to build the cell at this row and section (row first), so rows
    // off screen can be checked too; the table's own shown cells are not used.
    std::shared_ptr<ui::TableViewCell> cell(long row, long section) {
        return feed->cellForRowAtIndexPath(table(), ui::IndexPath::forRow(row, section));
    }
};

// Each case becomes one post and, with the theme reply empty, post i sits in section i with no
// card sections between them.
TEST_F(EarlierHomeFeedRowsTest, RowsOfAPost) {
    const json twoLikers = json::array({json{{"user_id", 1}}, json{{"user_id", 2}}});
    // rows lists the expected kinds in order; likersRow is -1 when no likers row exists;
    // buttonsRow is the index of the last row.
    struct Case {
        const char* desc;
        int likes;
        json likers;
        std::vector<Kind> rows;
        long likersRow;
        long buttonsRow;
    };
    const Case cases[] = {
        {"", 0, json::array(), {Kind::Author, Kind::Picture, Kind::Buttons}, -1, 2},
        {"", 2, twoLikers, {Kind::Author, Kind::Picture, Kind::Likers, Kind::Buttons}, 2, 3},
        {"猫", 0, json::array(), {Kind::Author, Kind::Picture, Kind::Description, Kind::Buttons}, -1, 3},
        {"猫", 2, twoLikers, {Kind::Author, Kind::Picture, Kind::Description, Kind::Likers, Kind::Buttons}, 3, 4},
        // A count of 0 or below shows no likers, whatever the list holds.
        {"", 0, twoLikers, {Kind::Author, Kind::Picture, Kind::Buttons}, -1, 2},
        {"", -1, twoLikers, {Kind::Author, Kind::Picture, Kind::Buttons}, -1, 2},
    };
    // Ids 801, 802 and so on keep the posts apart, and their order fixes the section each case
    // lands in.
    json list = json::array();
    for (size_t i = 0; i < std::size(cases); ++i)
        list.push_back(feedPost(801 + static_cast<int64_t>(i), 10002, cases[i].desc, cases[i].likes, false, cases[i].likers));
    service.reply("list_singlepic2", ok(list));
    service.reply("list_singlepic2_theme_in_singlepic2", ok(json::array()));
    openElite();
    // Fails at once if any card entry slipped in, since every later index assumes section i is
    // case i.
    ASSERT_EQ(feed->arrayAllVidOra.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const auto& p = post(static_cast<long>(i));
        EXPECT_EQ(HomeVidOraFeedTableVC::rowKindsOf(p), cases[i].rows);
        EXPECT_EQ(HomeVidOraFeedTableVC::likersRowOf(p), cases[i].likersRow);
        EXPECT_EQ(HomeVidOraFeedTableVC::buttonsRowOf(p), cases[i].buttonsRow);
        // The table's row count must agree with rowKindsOf, so the two cannot drift apart.
        EXPECT_EQ(table().numberOfRowsInSection(static_cast<long>(i)), static_cast<long>(cases[i].rows.size()));
        EXPECT_TRUE(std::dynamic_pointer_cast<VidOraListFunCell>(cell(cases[i].buttonsRow, static_cast<long>(i))));
    }
    // Heights: 70, W − 22, and the built rows' own heights.
    EXPECT_EQ(feed->heightForRowAtIndexPath(table(), ui::IndexPath::forRow(0, 3)), 70);
    // Section 3 is the case with a description and two likers: author row 70, picture row 320 − 22
    // = 298, likers row 50, buttons row 39, and the description row its text height plus 10.
    EXPECT_EQ(feed->heightForRowAtIndexPath(table(), ui::IndexPath::forRow(1, 3)), 298);
    EXPECT_EQ(feed->heightForRowAtIndexPath(table(), ui::IndexPath::forRow(3, 3)), 50);
    EXPECT_EQ(feed->heightForRowAtIndexPath(table(), ui::IndexPath::forRow(4, 3)), 39);
    EXPECT_EQ(feed->heightForRowAtIndexPath(table(), ui::IndexPath::forRow(2, 3)),
              HomeVidOraFeedTableVC::descriptionTextHeight(post(3)) + 10);
}

// The follow state is read when the cell is built, so currentUserId is set per case just before
// each author cell is made.
TEST_F(EarlierHomeFeedRowsTest, AuthorRowNameGenderAndFollowButton) {
    // title, picture and tappable are checked only when shown is true.
    struct Case {
        const char* name;
        int64_t signedIn;  // 0 nobody
        int64_t author;
        bool mFriend, friendM;
        int gender;
        bool shown;
        const char* title;
        const char* picture;
        bool tappable;
        const char* genderPicture;
    };
    // Gender 1 gives sex_male, 2 gives sex_female, 0 and 3 both give sex_shemale; the button is
    // hidden for nobody signed in and for one's own post, and only the not-followed state can be
    // tapped.
    const Case cases[] = {
        {"signed out", 0, 10002, false, false, 1, false, "", "", false, "sex_male"},
        {"own post", 10001, 10001, false, false, 2, false, "", "", false, "sex_female"},
        {"mutual", 10001, 10002, true, true, 0, true, "互相关注", "friendsNew.png", false, "sex_shemale"},
        {"followed", 10001, 10002, true, false, 3, true, "已关注", "focusedNew.png", false, "sex_shemale"},
        {"not followed", 10001, 10002, false, true, 1, true, "关注", "focusNew.png", true, "sex_male"},
    };
    json list = json::array();
    // Every post has id 801; only the author, the two follow flags and the gender differ.
    for (const auto& c : cases) {
        auto p = feedPost(801, c.author);
        p["is_m_friend"] = c.mFriend ? 1 : 0;
        p["is_friend_m"] = c.friendM ? 1 : 0;
        p["author_gender"] = c.gender;
        list.push_back(p);
    }
    service.reply("list_singlepic2", ok(list));
    service.reply("list_singlepic2_theme_in_singlepic2", ok(json::array()));
    auto elite = openElite();
    ASSERT_TRUE(elite);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        // Set directly on the feed rather than through a sign-in, so each case can use a different
        // viewer.
        elite->currentUserId = c.signedIn;
        auto row = std::dynamic_pointer_cast<VidOraListAuthorCell>(cell(0, static_cast<long>(i)));
        ASSERT_TRUE(row);
        // Tags 1 and 2 inside the name holder find the name label and the gender icon; the icon
        // starts 3 points past the label's width.
        auto name = std::dynamic_pointer_cast<ui::Label>(row->authorNameSuperView->viewWithTag(1));
        auto icon = std::dynamic_pointer_cast<ui::ImageView>(row->authorNameSuperView->viewWithTag(2));
        ASSERT_TRUE(name && icon);
        EXPECT_EQ(name->text(), "画画的猫");
        EXPECT_TRUE(isPicture(icon->image(), c.genderPicture));
        EXPECT_EQ(icon->frame().x(), name->frame().width() + 3);
        EXPECT_EQ(row->friendshipBtn->isHidden(), !c.shown);
        EXPECT_EQ(row->friendShipImage->isHidden(), !c.shown);
        // anyId carries the section index, not the post id, since all posts here share 801.
        EXPECT_EQ(row->friendshipBtn->anyId, static_cast<int64_t>(i));
        if (!c.shown) continue;
        EXPECT_EQ(row->friendshipBtn->titleForState(ui::ControlStateNormal).value_or(""), c.title);
        EXPECT_TRUE(isPicture(row->friendShipImage->image(), c.picture));
        EXPECT_EQ(row->friendshipBtn->isUserInteractionEnabled(), c.tappable);
    }
    // The card's top corners: masks of the two bands, kept by the screen.
    ASSERT_TRUE(elite->maskLayer && elite->boundMaskTop);
    EXPECT_EQ(elite->maskLayer->frame(), gfx::Rect(0, 0, 298, 60));
    EXPECT_EQ(elite->boundMaskTop->frame(), gfx::Rect(0, 0, 300, 60));
}

// The tagged post has a topic, 1500 likes with one liker, 1500 comments and has_liked set; the
// untagged one has topic id 0.
TEST_F(EarlierHomeFeedRowsTest, PictureTopicTagAndButtonCounts) {
    auto tagged = feedPost(801, 10002);
    tagged["like_count"] = 1500;
    tagged["liked_user"] = json::array({json{{"user_id", 7}}});
    tagged["comment_count"] = 1500;
    tagged["has_liked"] = 1;
    auto untagged = feedPost(802, 10002);
    untagged["theme_id"] = 0;
    service.reply("list_singlepic2", ok(json::array({tagged, untagged})));
    openElite();
    auto picture = cell(1, 0);
    // Tag 1 in the picture row is the topic tag and tag 2 inside it its label; the tag is 26 high,
    // 23 wider than the label and ends 15 from the 320-wide edge.
    auto tag = picture->contentView()->viewWithTag(1);
    ASSERT_TRUE(tag);
    auto label = std::dynamic_pointer_cast<ui::Label>(tag->viewWithTag(2));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "每日一画");
    EXPECT_FALSE(tag->isHidden());
    EXPECT_EQ(tag->frame().height(), 26);
    EXPECT_EQ(tag->frame().maxX(), 320 - 15);
    EXPECT_EQ(tag->frame().width(), label->frame().width() + 23);
    // Finds the topic tap by its type; if several matched, the last one would be kept.
    UITapGestureRecognizerForTopicDetail* tap = nullptr;
    for (auto& r : tag->gestureRecognizers())
        if (auto t = dynamic_cast<UITapGestureRecognizerForTopicDetail*>(r.get())) tap = t;
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->theme_id, 31);
    // A topic id below 1: no tag.
    EXPECT_TRUE(cell(1, 1)->contentView()->viewWithTag(1)->isHidden());

    // Row 3 is the buttons row here because the like count above zero adds a likers row at 2.
    auto bar = std::dynamic_pointer_cast<VidOraListFunCell>(cell(3, 0));
    ASSERT_TRUE(bar);
    // The like count is shortened to 1K while the same number of comments shows in full.
    EXPECT_EQ(bar->likeCount->text(), "1K");
    EXPECT_EQ(bar->commentCount->text(), "1500");
    EXPECT_TRUE(isPicture(bar->addLikeBtn->imageForState(ui::ControlStateNormal), "goodNew_no.png"));
    // Each of the four buttons carries the section index, 0 here.
    for (auto* b : {bar->addLikeBtn.get(), bar->addCommentBtn.get(), bar->shareBtn.get(), bar->moreBtn.get()})
        EXPECT_EQ(b->anyId, 0);
    EXPECT_EQ(bar->frame(), gfx::Rect(0, 0, 320, 39));
    EXPECT_EQ(feed->maskLayerBottom->frame(), gfx::Rect(0, 0, 298, 39));
    // Section 1 has no likes, so its buttons row is row 2 and the like button shows the other
    // picture.
    EXPECT_TRUE(isPicture(std::dynamic_pointer_cast<VidOraListFunCell>(cell(2, 1))->addLikeBtn->imageForState(ui::ControlStateNormal), "goodNew.png"));
}

// Cards are negative ids among the posts: theme k is -k and group k is -(10 + k).
TEST_F(EarlierHomeFeedRowsTest, CardMarkersShowTheirThemeOrGroup) {
    service.reply("list_singlepic2", ok(feedPosts(801, 8)));
    service.reply("list_singlepic2_theme_in_singlepic2", ok(feedThemes(3)));
    service.reply("list_group", ok(feedGroups(5)));
    auto elite = openElite();
    ASSERT_TRUE(elite);
    // After post 3 the first theme, after post 6 the second, after post 8 the first group.
    EXPECT_EQ(ids(), (std::vector<int64_t>{801, 802, 803, -1, 804, 805, 806, -2, 807, 808, -11}));
    expectTableMatchesPosts();
    // Section 7 is the second theme card; its join button carries 42 and a different picture from
    // the first theme card in section 3.
    auto theme = std::dynamic_pointer_cast<VidOraListThemeCell>(cell(0, 7));
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->describeLabel->text(), "主题2");
    EXPECT_EQ(theme->themeJoinBtn->anyId, 42);
    EXPECT_TRUE(isPicture(theme->themeJoinBtn->imageForState(ui::ControlStateNormal), "normalTopic-enter"));
    EXPECT_TRUE(isPicture(std::dynamic_pointer_cast<VidOraListThemeCell>(cell(0, 3))->themeJoinBtn->imageForState(ui::ControlStateNormal), "Topic-enter"));
    // -13 is the third group.
    elite->arrayAllVidOra.back()->vidOra_id = -13;
    auto group = std::dynamic_pointer_cast<VidOraListCollectionCell>(cell(0, 10));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->collectionDescLabel->text(), "连载简介3");
    EXPECT_EQ(group->backgroundBtn->anyId, 2);
    // Calls the button handler directly; the pushed screen must hold the very group object from
    // arrayAllCollection, checked by pointer.
    elite->showCollectionDetail(*group->backgroundBtn);
    driver.advance(ui::ViewController::kPushDuration);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.back()->title(), "ListDetailVC");
    auto handed = std::any_cast<std::shared_ptr<ZPCartoonGroup>>(made.back()->inputs["cartoonGroup"]);
    EXPECT_EQ(handed.get(), elite->arrayAllCollection[2].get());
    // A card row is as high as its cell makes itself.
    EXPECT_EQ(feed->heightForRowAtIndexPath(table(), ui::IndexPath::forRow(0, 7)), VidOraListThemeCell().frame().height());
}

TEST_F(EarlierHomeFeedRowsTest, MeasuringLeavesNoRowBehind) {
    service.reply("list_singlepic2", ok(json::array({feedPost(801, 10002, "一段描述", 2, false,
                                                              json::array({json{{"user_id", 5}, {"avatar_path", "a.jpg"}}}))})));
    openElite();
    // Three reloads give any cells made only for measuring a chance to pile up in the table.
    for (int i = 0; i < 3; ++i) {
        table().reloadData();
        driver.settle();
    }
    // Every row in the table's views is a row it shows; the measured ones went.
    const size_t shown = table().visibleCells().size();
    size_t cellsInTable = 0;
    // Walks every level under the table, as cells may sit inside other views; std::function lets
    // the lambda call itself.
    std::function<void(const ui::View&)> count = [&](const ui::View& view) {
        for (auto& sub : view.subviews()) {
            if (dynamic_cast<ui::TableViewCell*>(sub.get())) ++cellsInTable;
            count(*sub);
        }
    };
    count(table());
    EXPECT_GT(cellsInTable, 0u);
    // Any cell beyond the shown ones would be a measuring cell left in the view tree.
    EXPECT_EQ(cellsInTable, shown);
}

TEST_F(EarlierHomeFeedRowsTest, MineRowsHaveTheTimeAndNoFollowTagOrCards) {
    signIn(10001);
    auto withLikers = feedPost(902, 10003, "我的", 2, false,
                               json::array({json{{"user_id", 11}, {"avatar_path", ""}}, json{{"user_id", 12}, {"avatar_path", "b.jpg"}}}));
    service.reply("list_my_article", ok(json::array({withLikers})));
    auto mine = openMine();
    ASSERT_TRUE(mine);
    EXPECT_EQ(ids(), (std::vector<int64_t>{902}));
    // The mine feed builds a different author cell: the follow button is hidden, the date is
    // filled and vidoraImage stays hidden.
    auto author = std::dynamic_pointer_cast<VidOraDetailAuthorCell>(cell(0, 0));
    ASSERT_TRUE(author);
    EXPECT_TRUE(author->friendShipBtn->isHidden());
    EXPECT_FALSE(author->authorDateLabel->text().empty());
    EXPECT_TRUE(author->vidoraImage->isHidden());
    // Unlike the elite feed, where an unused tag is present but hidden, the mine picture row has
    // no tag view at all.
    EXPECT_FALSE(cell(1, 0)->contentView()->viewWithTag(1));  // no topic tag
    // Rows are author, picture, description, likers; two likers fill slots 0 and 1 and leave slot
    // 2 hidden, and the empty avatar path shows the signed-out placeholder.
    auto likers = std::dynamic_pointer_cast<PortraitsLikeCell>(cell(3, 0));
    ASSERT_TRUE(likers);
    EXPECT_FALSE(likers->trendDelegate());
    const auto& slots = likers->arrayPortraits();
    ASSERT_GE(slots.size(), 3u);
    EXPECT_FALSE(slots[0]->isHidden());
    EXPECT_FALSE(slots[1]->isHidden());
    EXPECT_TRUE(slots[2]->isHidden());
    EXPECT_TRUE(isPicture(slots[0]->image(), "placeholder_unLogin.png"));
    // A portrait tap opens that liker's centre.
    auto shown = std::dynamic_pointer_cast<PortraitsLikeCell>(table().cellForRowAtIndexPath(ui::IndexPath::forRow(3, 0)));
    ASSERT_TRUE(shown);
    driver.tap(*shown->arrayPortraits()[1]);
    driver.advance(ui::ViewController::kPushDuration);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.back()->title(), "otherUserCenterVC");
    // 12 is the second liker, in slot 1.
    EXPECT_EQ(made.back()->integer("user_id"), 12);
}

}  // namespace
}  // namespace earlier_feeds_test
