#include <memory>
#include <string>

#include "ComicsTestSupport.h"
#include "kit/ComicCommentInput.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "platform/ui/ScrollView.h"

// The reader's list as a person sees it: the content it counts before its rows come near, and
// the comment bar after a scroll by the wheel.
namespace {

using comics_test::comic;
using comics_test::json;
using comics_test::likeState;
using comics_test::ok;

class GroupReaderScrollTest : public comics_test::GroupReaderTest {
protected:
    // Six chapters, a picture each, and `comments` group comments (text per index).
    void serve(int comments, const std::function<std::string(int)>& text) {
        json chapters = json::array(), likes = json::array();
        for (int i = 0; i < 6; ++i) {
            chapters.push_back(comic(701 + i, "第" + std::to_string(i + 1) + "话", {1, 0, 0, 0, 0}, 0, 300 + 40 * i));
            likes.push_back(likeState(701 + i, i, false));
        }
        json list = json::array();
        for (int i = 0; i < comments; ++i) {
            list.push_back(json{{"commment_id", 5101 + i}, {"user_id", 10003}, {"nickname", "阿狸"}, {"content", text(i)},
                                {"createtime", "2016-06-03 10:12:00"}, {"to_user_id", 0}, {"to_nickname", ""}});
        }
        service.reply("show_article_group", ok(chapters));
        service.reply("show_group", ok(likes));
        service.reply("list_group_comment", ok(list));
    }

    // The first frame (which lays the window out, as the desktop host's frames do) and the
    // turns that follow it.
    void showFirstScreen() {
        driver.window().layoutIfNeeded();
        driver.settle();
    }

    // The content's height with every row's own height in (the rows are asked down to the last).
    static double realHeight(ui::TableView& table) {
        table.rectForRowAtIndexPath({1, table.numberOfRowsInSection(1) - 1});
        return table.contentSize().height;
    }
};

TEST_F(GroupReaderScrollTest, TheContentIsTheRealOneOnceTheFirstScreenShows) {
    const std::string line = "画得真好，期待下一话！";
    const struct {
        const char* name;
        std::function<std::string(int)> text;
    } cases[] = {
        {"thirty short comments", [](int) { return std::string("等更新！"); }},
        {"comments of mixed lengths",
         [line](int i) {
             std::string t;
             for (int n = 0; n <= (i * 7) % 12; ++n) t += line;
             return i % 3 == 0 ? std::string("好") : t;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serve(30, c.text);
        auto reader = open("list_push_string", std::string("5"));
        ASSERT_TRUE(reader);
        showFirstScreen();
        auto table = reader->tableView();
        ASSERT_EQ(table->numberOfRowsInSection(0), 6);
        ASSERT_EQ(table->numberOfRowsInSection(1), 30);
        // What the scroll bar and a throw's reach go by, as the first screen shows.
        const double shown = table->contentSize().height;
        const double reach = table->maximumContentOffset().y;
        const double real = realHeight(*table);
        const double realReach = real + table->contentInset().bottom - table->bounds().height();
        EXPECT_NEAR(shown / real, 1.0, 0.1) << shown << " against " << real;
        EXPECT_NEAR(reach / realReach, 1.0, 0.1) << reach << " against " << realReach;
        driver.navigation()->popViewControllerAnimated(false);
        driver.settle();
    }
}

// The list taken to the end the way the tour takes it: to its last row, then the end. The
// offset is within the real content and the last chapter's votes and the comments show.
TEST_F(GroupReaderScrollTest, ScrolledToItsEndTheLastChapterAndTheCommentsShow) {
    serve(2, [](int i) { return i == 0 ? std::string("等更新！") : std::string("明天就更～"); });
    auto reader = open("list_push_string", std::string("5"));
    ASSERT_TRUE(reader);
    showFirstScreen();
    auto table = reader->tableView();
    // The end as the list counts it once the first screen showed.
    table->setContentOffset({0, table->maximumContentOffset().y});
    driver.settle();
    EXPECT_LE(table->contentOffset().y, table->maximumContentOffset().y);
    EXPECT_NE(table->cellForRowAtIndexPath({1, 1}), nullptr);
    EXPECT_NE(table->cellForRowAtIndexPath({0, 5}), nullptr);
    EXPECT_TRUE(driver.findText("明天就更～"));
}

TEST_F(GroupReaderScrollTest, AfterAWheelsScrollTheCommentBarIsBackAtTheBottom) {
    serve(30, [](int) { return std::string("等更新！"); });
    signIn(10001);
    auto reader = open("list_push_string", std::string("5"));
    ASSERT_TRUE(reader);
    auto table = reader->tableView();
    auto& bar = *reader->comicCommentInput;
    const double height = reader->view()->bounds().height();
    ASSERT_EQ(bar.frame().y(), table->contentOffset().y + height - 50);
    // A reply target chosen, as a tap on another's comment does: the keyboard comes up and
    // the list scrolls the comment above it. A scroll of the viewer's lets both go.
    reader->didSelectRowAtIndexPath(*table, ui::IndexPath::forRow(0, 1));
    driver.advance(1.0);
    ASSERT_EQ(reader->commentToRow, 0);
    ASSERT_TRUE(driver.keyboardVisible());
    const double before = table->contentOffset().y;

    // Eight notches of 40 points up over the list.
    driver.wheel({160, 200}, {0, -40}, 8);
    EXPECT_EQ(table->contentOffset().y, before - 320);
    EXPECT_EQ(reader->commentToRow, -1);  // the scroll began: the target went
    driver.advance(ui::ScrollView::kWheelPause + 0.5);
    EXPECT_FALSE(driver.keyboardVisible());
    EXPECT_EQ(bar.frame().y(), table->contentOffset().y + height - 50);
    EXPECT_TRUE(driver.isVisible(bar));
    EXPECT_EQ(bar.placeHold()->text(), "输入评论...");
}

}  // namespace
