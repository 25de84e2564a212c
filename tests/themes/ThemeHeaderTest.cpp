// The theme page's header: the check-in part, the strip and the sticker package state.
#include "ThemesTestSupport.h"

#include "model/ThemeCheckInData.h"
#include "model/ThemeDetailNewData.h"
#include "platform/base/UserDefaults.h"
#include "platform/ext/GradientProgressView.h"
#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "stickers/store/ExpItemsInfo.h"
#include "stickers/store/ExpressionDataBaseHelper.h"
#include "themes/ThemeDetailHeaderView.h"

namespace themes_test {
namespace {

// Fixture for the header view alone. Most cases build a header from the records below without
// opening the page.
class ThemeHeaderTest : public ThemePageTest {
protected:
    // Theme 31 with the given activity kind, sticker package (7 unless given) and joined count
    // (1234 unless given).
    static std::shared_ptr<ThemeDetailNewData> record(int64_t actType, int64_t expId = 7, int64_t joined = 1234) {
        auto data = std::make_shared<ThemeDetailNewData>();
        data->theme_id = 31;
        data->theme_name = "每日一画";
        data->theme_desc = "每天画一格";
        data->theme_act_type = actType;
        data->theme_exp_id = expId;
        data->joined_count = joined;
        return data;
    }
    // One check-in record: joined or not, status, continuing flag, days done, days needed and days
    // remaining.
    static std::shared_ptr<ThemeCheckInData> progress(bool join, int64_t status, bool cont, int64_t user, int64_t need,
                                                      int64_t remain = 0) {
        auto c = std::make_shared<ThemeCheckInData>();
        c->join = join;
        c->status = status;
        c->act_continue = cont;
        c->user_times = user;
        c->need_times = need;
        c->remain_times = remain;
        return c;
    }
    // Requires the named picture to exist first. Without that, a missing asset could compare equal
    // to an empty button image and pass.
    static bool shows(const ui::Button& button, const char* picture) {
        return !gfx::Image::named(picture).isNull() &&
               button.imageForState(ui::ControlStateNormal).sameBitmap(gfx::Image::named(picture));
    }
};

// Kind 1 is a running activity and -1 an ended one. With 1 day done of 5 and no continuing flag, 3
// remaining keeps the "continue" sentence but 4 gives the "interrupted" one. Status 1 and 2 give
// the same two sentences for both kinds. Status 3 under kind 1, not joined with status 2 under
// kind -1, and any record under kind 2 all give an empty sentence.
TEST_F(ThemeHeaderTest, StatusSentenceFollowsTheKindAndTheRecord) {
    struct Case {
        int64_t actType;
        bool join;
        int64_t status;
        bool cont;
        int64_t user, need, remain;
        const char* sentence;
    };
    const Case cases[] = {
        {1, false, 0, false, 0, 5, 0, "尚未参加活动！连续打卡后即可领取精美限量贴纸！"},
        {1, true, 0, true, 1, 5, 9, "连续打卡,完成打卡进度后即可领取精美限量贴纸！"},
        {1, true, 0, false, 1, 5, 3, "连续打卡,完成打卡进度后即可领取精美限量贴纸！"},
        {1, true, 0, false, 1, 5, 4, "亲,您中断了打卡,请保持每天打卡哦！"},
        {1, true, 1, false, 5, 5, 0, "恭喜您打卡完成咯！赶紧下载限量版表情包试用吧！"},
        {1, true, 2, false, 5, 5, 0, "恭喜您已获得限量版表情包哦！创作分享给朋友吧！"},
        {1, true, 3, false, 5, 5, 0, ""},
        {-1, false, 0, false, 0, 5, 0, "亲！很遗憾,当前打卡活动已结束！"},
        {-1, true, 0, false, 2, 5, 0, "亲！很遗憾,您没有在活动时间内完成打卡！"},
        {-1, true, 1, false, 5, 5, 0, "恭喜您打卡完成咯！赶紧下载限量版表情包试用吧！"},
        {-1, true, 2, false, 5, 5, 0, "恭喜您已获得限量版表情包哦！创作分享给朋友吧！"},
        {-1, false, 2, false, 5, 5, 0, ""},
        {2, true, 1, false, 5, 5, 0, ""},
    };
    signIn(10001);
    for (const auto& c : cases) {
        // Names each case by its sentence, kind and status, since several cases share a sentence.
        SCOPED_TRACE(std::string(c.sentence) + " act " + std::to_string(c.actType) + " status " + std::to_string(c.status));
        auto header = ThemeDetailHeaderView::initWithThemeData(record(c.actType));
        header->setUserCheckInData(progress(c.join, c.status, c.cont, c.user, c.need, c.remain));
        EXPECT_EQ(header->themeJoinStatusLabel->text(), c.sentence);
    }
}

// Before any record the label reads 0/1. With a record it shows done/needed and the bar is their
// ratio: 3/5 gives 0.6. When 0 days are needed the bar stays 0 instead of dividing by zero.
TEST_F(ThemeHeaderTest, ProgressLabelAndBar) {
    signIn(10001);
    struct Case {
        int64_t user, need;
        const char* label;
        double bar;
    };
    for (const Case& c : {Case{3, 5, "当前打卡进度：3/5", 0.6}, Case{0, 0, "当前打卡进度：0/0", 0.0}}) {
        SCOPED_TRACE(c.label);
        auto header = ThemeDetailHeaderView::initWithThemeData(record(1));
        EXPECT_EQ(header->progressLabel->text(), "当前打卡进度：0/1");
        header->setUserCheckInData(progress(true, 0, true, c.user, c.need));
        EXPECT_EQ(header->progressLabel->text(), c.label);
        EXPECT_NEAR(header->progressView->progress(), c.bar, 1e-6);
        EXPECT_DOUBLE_EQ(header->progressView->animationDuration(), 1.0);
        EXPECT_DOUBLE_EQ(header->progressView->emptyAlpha(), 0.85);
    }
}

// The user part is 90 points high only when signed in and the kind is not 0 (kind 2 here). Signed
// out, or kind 0, gives height 0 and no user view. Kind 0 uses the plain join picture.
TEST_F(ThemeHeaderTest, UserPartOnlyForActivityThemesWhileSignedIn) {
    struct Case {
        bool signedIn;
        int64_t actType;
        float height;
        const char* join;
    };
    for (const Case& c : {Case{false, 1, 0, "Topic-enter"}, Case{true, 0, 0, "normalTopic-enter"}, Case{true, 2, 90, "Topic-enter"}}) {
        SCOPED_TRACE(std::to_string(c.signedIn) + " " + std::to_string(c.actType));
        if (c.signedIn) signIn(10001);
        auto header = ThemeDetailHeaderView::initWithThemeData(record(c.actType));
        EXPECT_EQ(header->userViewHeight, c.height);
        EXPECT_EQ(header->currentUserView != nullptr, c.height > 0);
        EXPECT_TRUE(shows(*header->joinBtn, c.join));
        // Without the user part a check-in record changes nothing.
        header->setUserCheckInData(progress(true, 1, false, 5, 5));
        EXPECT_EQ(header->checkInData != nullptr, c.height > 0);
        const double W = driver.screenSize().width;
        // The header's height adds up its parts: user part, a square as wide as the screen, 35,
        // the description's height and 11. For example, 90 on a 320-point screen gives 90 + 320 +
        // 35 + description + 11.
        EXPECT_DOUBLE_EQ(header->frame().height(), c.height + W + 35 + header->descView->frame().height() + 11);
    }
}

// The sticker button shows only when someone is signed in and the theme names a package (7).
// Package 0 or no user keeps it hidden.
TEST_F(ThemeHeaderTest, StickerButtonHiddenWithoutPackageOrUser) {
    struct Case {
        bool signedIn;
        int64_t expId;
        bool hidden;
    };
    for (const Case& c : {Case{false, 0, true}, Case{false, 7, true}, Case{true, 0, true}, Case{true, 7, false}}) {
        SCOPED_TRACE(std::to_string(c.signedIn) + " " + std::to_string(c.expId));
        if (c.signedIn) signIn(10001);
        auto header = ThemeDetailHeaderView::initWithThemeData(record(1, c.expId));
        EXPECT_EQ(header->downloadExpBtn->isHidden(), c.hidden);
    }
}

// The package request is held, so only what is stored can decide the picture. A header built
// before the flag shows the download picture. Once "download_7" (the key built from package 7) is
// set, a new header is already marked downloaded.
TEST_F(ThemeHeaderTest, StoredDownloadFlagShowsTheFetchedPictureBeforeTheReply) {
    signIn(10001);
    service.hold("show_expression_cat");
    auto plain = ThemeDetailHeaderView::initWithThemeData(record(1, 7));
    EXPECT_TRUE(shows(*plain->downloadExpBtn, "face_download"));
    base::UserDefaults::standard().setBool("download_7", true);
    auto header = ThemeDetailHeaderView::initWithThemeData(record(1, 7));
    EXPECT_TRUE(header->alreadyDownloaded);
    EXPECT_TRUE(shows(*header->downloadExpBtn, "face_gain_d"));
    service.release("show_expression_cat");
}

// Stored stickers count as downloaded when every listed one is among them; extras such as 9 do not
// matter. A partial match is false even when the current state is true. With nothing stored, the
// current state is returned unchanged.
TEST_F(ThemeHeaderTest, DownloadedRuleComparesListedAndStoredStickers) {
    struct Case {
        std::vector<int64_t> listed, stored;
        bool current, expected;
    };
    const Case cases[] = {
        {{1, 2}, {1, 2}, false, true},
        {{1, 2}, {2, 1, 9}, false, true},
        {{1, 2}, {1}, true, false},
        {{1, 2}, {}, true, true},
        {{1, 2}, {}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ThemeDetailHeaderView::downloadedFromLists(c.listed, c.stored, c.current), c.expected);
    }
}

// The service lists stickers 71 and "72"; the second id is text, and it must still match the
// stored 72. Both are stored under package 7, so the header turns downloaded once the reply is in.
TEST_F(ThemeHeaderTest, ServiceListAndStoredStickersDecideThePicture) {
    signIn(10001);
    service.reply("show_expression_cat",
                  ok(json{{"list", json::array({json{{"exp_id", 71}, {"path_t", "t"}, {"path", "p"}},
                                                json{{"exp_id", "72"}, {"path_t", "t"}, {"path", "p"}}})}}));
    auto db = ExpressionDataBaseHelper::initWithCreateTable();
    for (int64_t id : {71, 72}) {
        ExpItemsInfo item;
        item.exp_id = id;
        item.exp_cat_id = 7;
        db->addSingleExpItem(item);
    }
    auto header = ThemeDetailHeaderView::initWithThemeData(record(1, 7));
    waitForAction("show_expression_cat", 1);
    driver.waitFor([&] { return header->alreadyDownloaded; });
    EXPECT_TRUE(shows(*header->downloadExpBtn, "face_gain_d"));
    // The package id goes out as a number.
    EXPECT_EQ(requestsFor("show_expression_cat").front().value(), json::parse(R"({"exp_cat_id":7})"));
}

// In the 1234 case the digits sit at indices 2 to 5 of the sentence. Only they take the accent
// colour; every other character is grey.
TEST_F(ThemeHeaderTest, JoinedCountColoursTheDigits) {
    auto header = ThemeDetailHeaderView::initWithThemeData(record(0, 0, 1234));
    const auto text = header->joinedLabel->attributedText();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "已有1234人参与");
    const auto accent = gfx::Color::fromRGB255(245, 123, 110);
    const auto grey = gfx::Color::fromRGB255(191, 191, 191);
    for (size_t i = 0; i < text->length(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text->colorAt(i), (i >= 2 && i < 6) ? accent : grey);
    }
}

// Taps reach the open page. The download button pushes the package screen with the page's package
// 12 and no fromFlag. The header's user id opens that user's centre.
TEST_F(ThemeHeaderTest, EventsReachThePage) {
    signIn(10001);
    open();
    auto& header = *page->headerView;
    made.clear();
    driver.tap(*header.downloadExpBtn);
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->title(), "package");
    EXPECT_EQ(made[0]->integer("expPackID"), 12);
    EXPECT_FALSE(made[0]->has("fromFlag"));
    driver.tapBack();
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    made.clear();
    page->showUserCenterEvent(header.currentUserId);
    driver.advance(ui::ViewController::kPushDuration);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->title(), "otherUserCenterVC");
    EXPECT_EQ(made[0]->integer("user_id"), 10001);
}

}  // namespace
}  // namespace themes_test
