/*
 * Tests the rows of a post's comment list: their height by row type, quote and text, what a reused
 * row resets, the colours of the quoted line, how taps and double taps act, the cost of a huge
 * comment, and how the label twin folds by character count. The `comment` helper builds a record,
 * and each test puts it into a row directly or through `CommentsHost`. `CommentsHost` fills rows
 * through the table's reuse queue and sizes each row by filling a fresh cell. `CommentRowTest`
 * records every notification from `SetUp` on, and `hits` filters them down to the label tap
 * events.
 */
#include "PostsTestSupport.h"
#include "support/TestEnv.h"
#include "kit/VidOraXiangQingUIButton.h"
#include "model/VidOraXiangQingCellData.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Text.h"
#include "platform/ext/EmojiLayout.h"
#include "platform/ext/EmojiText.h"
#include "platform/gfx/AttributedString.h"
#include "posts/CommentRecords.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "posts/VidOraXiangQingLabel.h"
#include "posts/VidOraXiangQingTableViewCell.h"
#include "posts/VidOraXiangQingTextView.h"

namespace {

using Segments = ext::EmojiSegments;

// Every record gets user A id 31, name 小明, comment id 7001 and count 4. The same segments go into
// both the full field and the four-line field, so they match unless a test replaces the four-line
// one.
std::shared_ptr<VidOraXiangQingCellData> comment(int32_t type, Segments text) {
    auto d = std::make_shared<VidOraXiangQingCellData>();
    d->type = type;
    d->iUserA_ID = 31;
    d->strNameA = "小明";
    d->iCommentA_ID = 7001;
    d->strCommentAContentData = text;
    d->strCommentAContentDataFourLines = text;
    d->iCount = 4;
    return d;
}

// A table of comment rows, sized by filling a row, as the detail does.
class CommentsHost : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    // Row i of the single section reads comments[i], so the order here is the order of the rows.
    std::vector<std::shared_ptr<VidOraXiangQingCellData>> comments;
    std::shared_ptr<ui::TableView> table;
    // Counted once per fill; a test compares it before and after a reload to prove both rows were
    // filled again.
    int fills = 0;

    void viewDidLoad() override {
        table = std::make_shared<ui::TableView>(view()->bounds());
        // `shared_from_this` returns the base controller's pointer, and the cast gets back the
        // host so it can serve as both data source and delegate. The host must already be owned by
        // a shared_ptr when `viewDidLoad` runs.
        auto self = std::dynamic_pointer_cast<CommentsHost>(shared_from_this());
        table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
        table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
        view()->addSubview(table);
    }
    long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(comments.size()); }
    // A cell from the reuse queue is used when there is one, otherwise a new cell is made. The
    // row's index path is stored on the comment label after `setData`.
    std::shared_ptr<VidOraXiangQingTableViewCell> fill(ui::TableView& t, const ui::IndexPath& ip) {
        auto cell = std::dynamic_pointer_cast<VidOraXiangQingTableViewCell>(
            t.dequeueReusableCellWithIdentifier(VidOraXiangQingTableViewCell::kReuseIdentifier));
        if (!cell) cell = std::make_shared<VidOraXiangQingTableViewCell>();
        cell->setData(comments[static_cast<size_t>(ip.row)]);
        cell->labUserAComment->indexPath = ip;
        ++fills;
        return cell;
    }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
        return fill(t, ip);
    }
    // The height comes from a new cell filled with the record, not from a dequeued one. Every
    // height query therefore builds and lays out a whole row, which is a cost the huge-comment
    // test measures.
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
        auto row = std::make_shared<VidOraXiangQingTableViewCell>();
        row->setData(comments[static_cast<size_t>(ip.row)]);
        return row->frame().height();
    }
};

class CommentRowTest : public posts_test::PostsTest {
protected:
    // Recording starts after the base setup, so every notification posted during the test body is
    // kept for `hits`.
    void SetUp() override {
        PostsTest::SetUp();
        base::NotificationCenter::defaultCenter().setRecording(true);
    }
    // Keeps only the label tap events, in the order they were posted.
    std::vector<base::Notification> hits() const {
        std::vector<base::Notification> out;
        for (auto& n : base::NotificationCenter::defaultCenter().recorded()) {
            if (n.name == "NOTICE_TIE_TIE_LABEL_HIT_EVENT") out.push_back(n);
        }
        return out;
    }
};

TEST_F(CommentRowTest, HeightsByTypeQuoteAndText) {
    struct Case {
        const char* name;
        int32_t type;
        Segments text;
        int64_t quoted;
        std::optional<Segments> quote;
        double height;
    } cases[] = {
        // a small emoji is a 20 x 20 box
        {"featured, 20-pt text", 1, {{"e001", 1}}, 0, std::nullopt, 23 + 53 + 20 + 9},
        {"hot, 20-pt text", 3, {{"e001", 1}}, 0, std::nullopt, 53 + 20 + 9},
        // one 14-pt line is 16.8 high: 53 + 16.8 → 69, + 20 + 9
        {"with a quote", 3, {{"e001", 1}}, 5, Segments{{"小红:好", 0}}, 69 + 20 + 9},
        {"quote id without a list", 3, {{"e001", 1}}, 5, std::nullopt, 53 + 20 + 9},
        {"no text", 3, {}, 0, std::nullopt, 53 + 9},
    };
    // The medium screen is 375 wide, which each row's width must match.
    test::UiDriver d(test::UiDriver::kMediumScreen);
    // Fixed metrics make the expected heights exact: a 14-pt line is 16.8 high and rounds with the
    // 53 above it to 69.
    useFixedMetrics();
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = comment(c.type, c.text);
        // An empty case clears both text fields rather than leaving empty segments, which gives
        // the "no text" height of 53 + 9.
        if (c.text.empty()) {
            record->strCommentAContentData.reset();
            record->strCommentAContentDataFourLines.reset();
        }
        // A nonzero quoted id shows the quote view even when no quote segments are set. In the
        // "quote id without a list" case the height stays at 53 + 20 + 9.
        record->iCommentB_ID = c.quoted;
        record->strNameB = "小红";
        record->strCommentBContentDataOneLine = c.quote;
        auto cell = std::make_shared<VidOraXiangQingTableViewCell>();
        cell->setData(record);
        EXPECT_EQ(cell->frame().height(), c.height);
        EXPECT_EQ(cell->frame().width(), 375);
        EXPECT_EQ(cell->viewMiddle->isHidden(), c.quoted == 0);
    }
}

TEST_F(CommentRowTest, AReusedRowDropsTheFeaturedFrame) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto cell = std::make_shared<VidOraXiangQingTableViewCell>();
    // Type 1 is the featured look: a top image, a hidden line and a 1-pt border.
    cell->setData(comment(1, {{"好", 0}}));
    EXPECT_FALSE(cell->imgShenTouXiang->isHidden());
    EXPECT_TRUE(cell->imgLine->isHidden());
    EXPECT_EQ(cell->viewBackgroud->layer()->borderWidth(), 1);
    auto plain = comment(3, {{"好", 0}});
    // The like flag and a count of 12 check that the reused row also rewrites its count label.
    plain->bIsLike = true;
    plain->iCount = 12;
    cell->setData(plain);
    EXPECT_TRUE(cell->imgShenTouXiang->isHidden());
    EXPECT_FALSE(cell->imgLine->isHidden());
    EXPECT_EQ(cell->viewBackgroud->layer()->borderWidth(), 0);
    EXPECT_EQ(cell->viewBackgroud->layer()->cornerRadius(), 0);
    // The featured top offset must go back to 0, or the plain row would keep its 23-pt shift.
    EXPECT_EQ(cell->conTopBackgroudView, 0);
    EXPECT_EQ(test::UiDriver::textOf(*cell->labCount), std::optional<std::string>("12"));
    EXPECT_EQ(test::UiDriver::textOf(*cell->labName), std::optional<std::string>("小明"));
}

TEST_F(CommentRowTest, QuotedLineColoursStopAtTheShownText) {
    struct Case {
        const char* name;
        std::string nameB;
        Segments shown;
        std::vector<std::pair<size_t, uint32_t>> colours;  // (UTF-16 offset, colour) per run
    } cases[] = {
        {"name and text", "小红", {{"小红:画得好", 0}}, {{0, 0x898989}, {3, 0xB5B5B6}}},
        {"fold inside the name", "小红花园", {{"小红...", 0}}, {{0, 0x898989}}},
    };
    test::UiDriver d(test::UiDriver::kMediumScreen);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = comment(3, {{"好", 0}});
        record->iCommentB_ID = 9;
        record->strNameB = c.nameB;
        record->strCommentBContentDataOneLine = c.shown;
        auto cell = std::make_shared<VidOraXiangQingTableViewCell>();
        cell->setData(record);
        d.settle();
        std::vector<std::pair<size_t, uint32_t>> seen;
        const std::string text = cell->labUserB->styledText().text();
        for (auto& run : cell->labUserB->styledText().runs()) {
            // The alpha is masked off, so only the RGB colour is compared.
            const uint32_t rgb = run.color.argb32() & 0xFFFFFF;
            // Run starts are byte offsets into UTF-8 text, while the cases give UTF-16 offsets.
            // For example, "小红:" is 9 bytes but 3 units.
            const size_t at = base::utf8ToUtf16Offset(text, run.begin);
            // Neighbouring runs with the same colour merge, so only the points where the colour
            // changes are compared.
            if (seen.empty() || seen.back().second != rgb) seen.emplace_back(at, rgb);
        }
        EXPECT_EQ(seen, c.colours);
    }
}

TEST_F(CommentRowTest, SingleTapAnnouncesAReplyAfterAPauseAndADoubleTapFolds) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    auto host = std::make_shared<CommentsHost>();
    std::string whole;
    for (int i = 0; i < 60; ++i) whole += "画";
    auto longText = comment(3, {{whole, 0}});
    longText->strCommentAContentDataFourLines = Segments{{"aaaa...[双击展开]", 0}};
    host->comments = {comment(3, {{"第一条", 0}}), longText};
    d.show(host);
    d.settle();
    // The second row holds the 60-character comment whose four-line form is folded.
    auto row = std::dynamic_pointer_cast<VidOraXiangQingTableViewCell>(d.rows().at(1).cell);
    ASSERT_TRUE(row);
    const double folded = row->frame().height();

    // A single tap posts nothing within 0.2 s and exactly one event by 0.4 s, which leaves room
    // for a second tap.
    d.tap(*row->labUserAComment);
    d.advance(0.2);
    EXPECT_TRUE(hits().empty());
    d.advance(0.2);
    ASSERT_EQ(hits().size(), 1u);
    const base::Notification note = hits()[0];
    EXPECT_EQ(note.object, host->table.get());
    const auto& info = note.userInfo();
    EXPECT_EQ(info["LOCAL_USRE_ID"], 31);
    EXPECT_EQ(info["LOCAL_USER_NAME"], "小明");
    EXPECT_EQ(info["LOCAL_COMMENT_ID"], 7001);
    // The expected point is the bottom-left corner of the comment label, in the table's
    // coordinates.
    const gfx::Point corner = row->labUserAComment->convertPointToView(
        {0, row->labUserAComment->bounds().height()}, host->table.get());
    EXPECT_EQ(info["NOTICE_TIE_TIE_LABEL_HIT_EVENT"], (nlohmann::json{{"x", corner.x}, {"y", corner.y}}));

    base::NotificationCenter::defaultCenter().clearRecorded();
    // A double tap opens the comment and posts no tap event. The row filled again for it is taller
    // than the folded one, and a second double tap closes it again.
    d.doubleTap(*row->labUserAComment);
    d.advance(1);
    EXPECT_TRUE(hits().empty());
    EXPECT_TRUE(longText->bOpen);
    auto reopened = std::dynamic_pointer_cast<VidOraXiangQingTableViewCell>(d.rows().at(1).cell);
    EXPECT_GT(reopened->frame().height(), folded);
    d.doubleTap(*reopened->labUserAComment);
    d.advance(1);
    EXPECT_FALSE(longText->bOpen);
    EXPECT_TRUE(hits().empty());
}

// A comment of 1 MiB (and a reply quoting one) is read once, as far as a row shows it; filling
// its row again, asking its height again and drawing frames cost what shows, with the layouts
// kept, folded or open.
TEST_F(CommentRowTest, AHugeCommentCostsItsRowWhatShows) {
    test::UiDriver d(test::UiDriver::kMediumScreen);
    // The reply text builder must be allowed to run on the test thread.
    test::allowReplyTextOnMainThread();  // the rows' builder itself, on the test's thread
    std::string markup;
    while (markup.size() < (1u << 20)) markup += "今天画了一格漫画[1,e001]and a few words ";
    const auto read = ext::emojiTextBytesRead();
    const nlohmann::json reply{{"content", markup}, {"nickname", "小明"}, {"user_id", "31"}, {"comment_id", "7001"},
                               {"to_nickname", "小红"}, {"to_content", markup}, {"to_comment_id", "9"}};
    // The same reply is parsed twice. The reads of both stay under four 64-KiB blocks, so each
    // parse reads only a bounded part of the 1-MiB content and of the quoted content.
    auto folded = posts::dealItem(reply, VidOraXiangQingCellData::kTypeComment);
    auto open = posts::dealItem(reply, VidOraXiangQingCellData::kTypeComment);
    open->bOpen = true;
    EXPECT_LT(ext::emojiTextBytesRead() - read, 4 * (64u << 10));
    auto host = std::make_shared<CommentsHost>();
    host->comments = {folded, open};
    d.show(host);
    d.settle();
    ASSERT_FALSE(ui::renderViewToPixels(d.window(), 375, 667).isNull());
    const double openHeight = d.rows().at(1).cell->frame().height();
    // The open row is more than four screens high, so it lays out far more than one screen of
    // text.
    EXPECT_GT(openHeight, 667 * 4);  // every line of what shows
    EXPECT_LT(d.rows().at(0).cell->frame().height(), 300);
    for (int reload = 0; reload < 3; ++reload) {
        SCOPED_TRACE(reload);
        const auto readBefore = ext::emojiTextBytesRead();
        const auto taken = gfx::AttributedString::bytesTaken();
        const auto made = ext::EmojiLayout::made();
        const int fills = host->fills;
        host->table->reloadData();
        d.settle();
        ASSERT_FALSE(ui::renderViewToPixels(d.window(), 375, 667).isNull());
        // Each reload fills at least both rows; otherwise the checks below would pass without
        // measuring anything.
        ASSERT_GE(host->fills, fills + 2);
        // Filling rows again and asking their heights again must read no more of the emoji text.
        EXPECT_EQ(ext::emojiTextBytesRead(), readBefore);
        // The first reload lays out the quoted line once more in the look it has before its
        // colours come; nothing after that.
        EXPECT_LE(ext::EmojiLayout::made(), made + (reload == 0 ? 1 : 0));
        // Each fill and height makes the shown text (about 30 KB of the open one) a few times.
        EXPECT_LT(gfx::AttributedString::bytesTaken() - taken, 2u << 20);
        // The open row's height stays the same across reloads.
        EXPECT_EQ(d.rows().at(1).cell->frame().height(), openHeight);
    }
}

TEST_F(CommentRowTest, LabelTwinFoldsByCharacterCountAt667) {
    struct Case {
        const char* name;
        size_t characters;
        bool open;
        bool folded;
    } cases[] = {
        {"66 characters whole", 66, false, false},
        {"67 characters folded", 67, false, true},
        {"67 characters open", 67, true, false},
        {"short text", 10, false, false},
    };
    test::UiDriver d(test::UiDriver::kMediumScreen);
    useFixedMetrics();
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto label = std::make_shared<VidOraXiangQingLabel>();
        std::string text;
        // Each "字" is one UTF-16 unit, so the character count equals the unit count.
        for (size_t i = 0; i < c.characters; ++i) text += "字";
        label->strCommentContent = text;
        label->bIsOpen = c.open;
        label->updateView();
        const std::string shown = test::UiDriver::textOf(*label).value_or("");
        if (c.folded) {
            std::string head;
            for (size_t i = 0; i < 67; ++i) head += "字";
            // At 667 a text of 67 characters shows its first 67 plus the expand suffix, while a
            // text of 66 stays whole.
            EXPECT_EQ(shown, head + "...[双击展开]");
        } else {
            EXPECT_EQ(shown, text);
        }
    }
    // A comment of 1.5 MiB: folded as any long one, open as far as a label lays out; each at the
    // cost of that part.
    std::string huge;
    while (huge.size() < (3u << 19)) huge += "字";
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "huge, open" : "huge, folded");
        auto label = std::make_shared<VidOraXiangQingLabel>();
        label->strCommentContent = huge;
        label->bIsOpen = open;
        const auto taken = gfx::AttributedString::bytesTaken();
        const double h = label->updateView();
        // Either state may take under 128 KiB of attributed text, whatever the size of the
        // content.
        EXPECT_LT(gfx::AttributedString::bytesTaken() - taken, 128u << 10);
        if (open) {
            EXPECT_GT(h, 1000);
        } else {
            std::string head;
            for (size_t i = 0; i < 67; ++i) head += "字";
            EXPECT_EQ(test::UiDriver::textOf(*label).value_or(""), head + "...[双击展开]");
        }
    }
    // The fold length steps by screen height: 49 for 480 and 568, 67 for 667, and 80 for 736 and
    // above.
    EXPECT_EQ(VidOraXiangQingLabel::foldLength(480), 49u);
    EXPECT_EQ(VidOraXiangQingLabel::foldLength(568), 49u);
    EXPECT_EQ(VidOraXiangQingLabel::foldLength(667), 67u);
    EXPECT_EQ(VidOraXiangQingLabel::foldLength(736), 80u);
    EXPECT_EQ(VidOraXiangQingLabel::foldLength(812), 80u);
    EXPECT_EQ(VidOraXiangQingLabel::foldLength(1024), 80u);
}

}  // namespace
