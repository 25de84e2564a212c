/*
 * Drives the topic search screens through a UI driver and a fake service. It covers the
 * search-history store kept in a SQLite file in the documents folder, and the search screen that
 * switches between history, recommended topics and results. It also covers the chooser opened from
 * a share form and the topic home that fills the recommended list. Tests set canned or held
 * replies, push a screen inside a navigation controller, type into the focused field and wait for
 * the loading flag to clear. typeWhileSearching holds the search reply so that later keys arrive
 * while a request is still in flight; both the search and chooser tests run it.
 */
#include <cmath>
#include <filesystem>
#include <fstream>

#include "TopicsTestSupport.h"

#include "platform/base/Paths.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "topics/HuaTiErJiViewController.h"
#include "topics/SearchHuaTiViewController.h"

namespace {

using topics_test::ok;

// The count is ten times the id, and the name defaults to a prefix plus the id. For id 3 that
// gives name "话题3" and count "30", which the search screen shows as "30个作品".
HuaTiShouYeCellData historyTopic(int id, std::string name = "") {
    HuaTiShouYeCellData topic;
    topic.strID = std::to_string(id);
    topic.strName = name.empty() ? "话题" + std::to_string(id) : name;
    topic.strCount = std::to_string(id * 10);
    topic.strImagePath = "http://pics.example/" + std::to_string(id) + ".png";
    return topic;
}

// Flattens the stored history into ids, newest first. A text entry, such as the trailing clear
// row, is kept as its text. A topic without an id shows as "?".
std::vector<std::string> historyIds() {
    std::vector<std::string> out;
    for (const auto& entry : SearchHuaTiHistoryViewController::getDataFromDatabase()) {
        if (const auto* topic = std::get_if<std::shared_ptr<HuaTiShouYeCellData>>(&entry)) out.push_back((*topic)->strID.value_or("?"));
        else out.push_back(std::get<std::string>(entry));
    }
    return out;
}

// Path of the history database. The damaged-file test overwrites this file directly.
std::filesystem::path historyFile() { return base::Paths::documents() / "SearchHistory.sqlite"; }

// After 25 inserts the listing shows ids 25 down to 6: newest first, capped at twenty, then the
// clear row. The count query shows that all 25 rows stay in searchTable, so the cap applies only
// when reading.
TEST(SearchHistoryStore, ShowsTheNewestTwentyThenTheClearRowAndKeepsTheOlderRows) {
    EXPECT_TRUE(historyIds().empty());
    EXPECT_FALSE(SearchHuaTiHistoryViewController::bHasHistoryData());
    for (int id = 1; id <= 25; ++id) SearchHuaTiHistoryViewController::insertDB(historyTopic(id));
    std::vector<std::string> expected;
    for (int id = 25; id >= 6; --id) expected.push_back(std::to_string(id));
    expected.push_back("清空历史记录");
    EXPECT_EQ(historyIds(), expected);
    // A topic already kept is neither added again nor moved forward.
    SearchHuaTiHistoryViewController::insertDB(historyTopic(24, "又一次"));
    EXPECT_EQ(historyIds(), expected);
    // The five oldest stay in the file.
    auto db = SearchHuaTiHistoryViewController::openDatabase();
    ASSERT_TRUE(db);
    EXPECT_EQ(db->query("SELECT ID FROM searchTable").value().size(), 25u);
    EXPECT_TRUE(SearchHuaTiHistoryViewController::bHasHistoryData());

    // DeleteRemoveAll empties the listing, and bHasHistoryData turns false.
    SearchHuaTiHistoryViewController::DeleteRemoveAll();
    EXPECT_TRUE(historyIds().empty());
    EXPECT_FALSE(SearchHuaTiHistoryViewController::bHasHistoryData());
}

// Names and counts holding quotes, semicolons and comment marks are stored as plain data. Every
// row comes back with its text unchanged, and no row is lost or deleted.
TEST(SearchHistoryStore, QuotesAndCommentMarksRoundTripAsPlainText) {
    const std::vector<std::string> names = {"it's", "a'); DELETE FROM searchTable; --", "--", "' OR '1'='1"};
    int id = 1;
    for (const auto& name : names) {
        auto topic = historyTopic(id++, name);
        topic.strCount = name;
        SearchHuaTiHistoryViewController::insertDB(topic);
    }
    // An id holding a quote is looked up as itself, not matched against every row.
    HuaTiShouYeCellData odd = historyTopic(9);
    odd.strID = "' OR ''='";
    SearchHuaTiHistoryViewController::insertDB(odd);
    auto entries = SearchHuaTiHistoryViewController::getDataFromDatabase();
    // The four named topics, the odd-id topic and the trailing clear row make names.size() + 2,
    // which is 6.
    ASSERT_EQ(entries.size(), names.size() + 2);
    // The listing is newest first, so the odd-id topic inserted last is entry 0. The named topics
    // follow in reverse: names[i] sits at index names.size() - i, so names[0] is at 4.
    EXPECT_EQ(std::get<std::shared_ptr<HuaTiShouYeCellData>>(entries[0])->strID, "' OR ''='");
    for (size_t i = 0; i < names.size(); ++i) {
        const auto& topic = std::get<std::shared_ptr<HuaTiShouYeCellData>>(entries[names.size() - i]);
        EXPECT_EQ(topic->strName, names[i]);
        EXPECT_EQ(topic->strCount, names[i]);
    }
}

// A file that is not a database reads as empty history. insertDB and DeleteRemoveAll still return
// true. The bytes on disk are unchanged afterwards.
TEST(SearchHistoryStore, ADamagedFileGivesNothingAndIsLeftAsItWas) {
    const std::string garbage(4096, '\x5a');
    {
        std::ofstream out(historyFile(), std::ios::binary);
        out << garbage;
    }
    EXPECT_TRUE(historyIds().empty());
    EXPECT_FALSE(SearchHuaTiHistoryViewController::bHasHistoryData());
    EXPECT_TRUE(SearchHuaTiHistoryViewController::insertDB(historyTopic(1)));
    EXPECT_TRUE(SearchHuaTiHistoryViewController::DeleteRemoveAll());
    std::ifstream in(historyFile(), std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, garbage);
}

// Resets the shared keyboard before and after each test, so every test starts and ends with the
// keyboard in its reset state.
class TopicSearchTest : public topics_test::TopicsTest {
protected:
    void SetUp() override {
        TopicsTest::SetUp();
        ui::Keyboard::shared().reset();
    }
    void TearDown() override {
        ui::Keyboard::shared().reset();
        TopicsTest::TearDown();
    }
    // Replaces search with a new screen of the given subType and pushes it, without animation,
    // over a plain root screen. It settles the UI, so callers see the screen after its first
    // layout.
    std::shared_ptr<SearchHuaTiViewController> open(int64_t subType) {
        search = std::make_shared<SearchHuaTiViewController>();
        search->subType = subType;
        d.useService(service);
        d.showInNavigation(std::make_shared<ui::ViewController>())->pushViewController(search, false);
        d.settle();
        return search;
    }
    // One element of a search reply. article_count is twice the id, so found(5, ...) shows
    // "10个作品"; path2 is null.
    static nlohmann::json found(int id, const std::string& name) {
        return {{"theme_id", id}, {"name", name}, {"article_count", id * 2}, {"path2", nullptr}};
    }

    test::UiDriver d{test::UiDriver::kMediumScreen};
    std::shared_ptr<SearchHuaTiViewController> search;
};

// With no history, subType 2 opens on the recommended topics: the history is hidden and a
// 25.01-point header holds only the recommended heading. After one topic is stored, subType 1
// opens on the history, listing that topic and the clear row.
TEST_F(TopicSearchTest, OpensOnTheHistoryOrOnTheRecommendedTopics) {
    open(2);
    EXPECT_TRUE(search->vcHistory()->view()->isHidden());
    EXPECT_TRUE(d.findText("  推荐话题"));
    EXPECT_FALSE(d.findText("  没有匹配到相关话题"));
    EXPECT_EQ(search->heightForHeaderInSection(*search->tabView(), 0), 25.01);
    // The search bar has the focus and the keyboard is up.
    EXPECT_TRUE(search->searchBar()->isEditing());

    SearchHuaTiHistoryViewController::insertDB(historyTopic(3));
    d.navigation()->popViewControllerAnimated(false);
    open(1);
    EXPECT_FALSE(search->vcHistory()->view()->isHidden());
    EXPECT_TRUE(d.findText("话题3"));
    EXPECT_TRUE(d.findText("30个作品"));
    EXPECT_TRUE(d.findText("清空历史记录"));
}

// The first key sends a search and sets bIsLoading. The second key lands in the field but sends
// nothing until the held reply is released. Then exactly one more request goes out for "猫咪" at
// page 0. After that reply iPage is 1, the page the footer asks for next.
TEST_F(TopicSearchTest, AnEditWhileASearchRunsWaitsForItsReplyAndEachSearchStartsFromPageZero) {
    service.reply("search_theme", ok(nlohmann::json::array({found(4, "猫"), found(5, "猫咪")})));
    open(2);
    service.hold("search_theme");
    auto& field = *search->searchBar()->textField();
    field.insertText("猫");
    EXPECT_TRUE(search->bIsLoading);
    field.insertText("咪");
    EXPECT_EQ(search->searchBar()->text(), "猫咪");
    ASSERT_TRUE(service.waitForRequests(1));
    EXPECT_EQ(requestsFor("search_theme").size(), 1u) << "one search at a time";
    service.release("search_theme");
    d.waitFor([&] { return requestsFor("search_theme").size() == 2 && !search->bIsLoading; });
    EXPECT_EQ(search->vcResult()->arrayList().size(), 2u);
    EXPECT_EQ(search->vcResult()->iPage, 1);
    const auto sent = requestsFor("search_theme");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].value()["name"], "猫咪");
    EXPECT_EQ(sent[1].value()["page"], 0);
    EXPECT_FALSE(search->vcResult()->view()->isHidden());
    EXPECT_TRUE(d.findText("10个作品"));

    // The footer asks for the next page of the same text and appends it.
    search->vcResult()->footerRereshing();
    d.waitFor([&] { return search->vcResult()->arrayList().size() == 4; });
    EXPECT_EQ(requestsFor("search_theme").back().value()["page"], 1);
    EXPECT_EQ(requestsFor("search_theme").back().value()["name"], "猫咪");
}

// Keys that come while a search's reply is held: each lands in the field at once, no second
// search goes out meanwhile, and when the reply has come one more search runs for the final
// text (none when the text is back to what was searched).
struct KeyWhileSearching {
    // Type commits text. Compose sets the input method's marked text without committing it. Delete
    // removes one character backward, and its text is unused.
    enum Kind { Type, Compose, Delete } kind;
    std::string text;
};
// first is typed to start the held search. finalText is what the field must hold after every key,
// and searched lists the name of each search_theme request in order.
struct TypingWhileSearching {
    const char* name;
    std::string first;
    std::vector<KeyWhileSearching> keys;
    std::string finalText;
    std::vector<std::string> searched;
};

// Shared by the search and chooser tests. When the keys bring the text back to what was searched,
// or empty it, only the first search goes out. For example, "猫" followed by Delete leaves "",
// which is never searched.
const std::vector<TypingWhileSearching>& typingWhileSearchingCases() {
    using K = KeyWhileSearching;
    static const std::vector<TypingWhileSearching> cases = {
        {"上班族 at 60 ms a key", "上", {{K::Type, "班族"}}, "上班族", {"上", "上班族"}},
        {"吃货 through the input method", "吃", {{K::Compose, "h"}, {K::Compose, "hu"}, {K::Compose, "huo"}, {K::Type, "货"}},
         "吃货", {"吃", "吃货"}},
        {"a key typed and taken back", "猫", {{K::Type, "咪"}, {K::Delete, ""}}, "猫", {"猫"}},
        {"the text emptied", "猫", {{K::Delete, ""}}, "", {"猫"}},
    };
    return cases;
}

// Runs one case on a search field that has the focus; `loading` reads the screen's flag.
void typeWhileSearching(test::UiDriver& d, test::FakeService& service, const TypingWhileSearching& c,
                        const std::function<bool()>& loading, const std::function<std::string()>& text) {
    // Clears earlier requests so counts start at zero for this case. Then it holds the reply, so
    // every key below arrives while the first search is in flight.
    service.clearRequests();
    service.hold("search_theme");
    // 0.06 is the pause between keys, the 60 ms a key named in the first case.
    d.typeWhileInFlight(c.first, 0.06);
    ASSERT_TRUE(loading());
    for (const auto& key : c.keys) {
        ui::TextInput& field = *d.focusedInput();
        switch (key.kind) {
        case KeyWhileSearching::Type: d.typeWhileInFlight(key.text, 0.06); break;
        case KeyWhileSearching::Compose:
            // The input method's marked text, replaced by the character it commits.
            field.setMarkedText(key.text, {gfx::utf16Length(key.text), 0});
            d.advanceWhileInFlight(0.06);
            break;
        case KeyWhileSearching::Delete:
            field.deleteBackward();
            d.advanceWhileInFlight(0.06);
            break;
        }
    }
    EXPECT_EQ(text(), c.finalText) << "every key is in the field";
    // Waiting for the first request before counting means a count of 1 shows the keys started no
    // second search.
    ASSERT_TRUE(service.waitForRequests(1));
    EXPECT_EQ(service.requestsFor("search_theme").size(), 1u) << "no second search while one runs";
    service.release("search_theme");
    // Waits until the expected number of requests has gone out and loading has ended. For a case
    // that returns to the searched text, that number is still one.
    d.waitFor([&] { return service.requestsFor("search_theme").size() == c.searched.size() && !loading(); });
    d.settle();
    std::vector<std::string> searched;
    for (const auto& request : service.requestsFor("search_theme")) {
        searched.push_back(request.value().value("name", "?"));
        EXPECT_EQ(request.value()["page"], 0);
    }
    EXPECT_EQ(searched, c.searched);
    EXPECT_EQ(text(), c.finalText);
}

// A stored history topic gives an emptied field a non-empty history to show. Each case pushes a
// fresh screen and pops it at the end.
TEST_F(TopicSearchTest, KeysTypedWhileASearchRunsStayAndTheFinalTextIsSearchedOnceItAnswers) {
    service.reply("search_theme", ok(nlohmann::json::array({found(4, "上班族")})));
    SearchHuaTiHistoryViewController::insertDB(historyTopic(8));
    for (const auto& c : typingWhileSearchingCases()) {
        SCOPED_TRACE(c.name);
        open(2);
        typeWhileSearching(d, service, c, [&] { return search->bIsLoading; }, [&] { return search->searchBar()->text(); });
        // An emptied text shows the history, as an empty text does; any other the results.
        const auto& shown = c.finalText.empty() ? search->vcHistory()->view() : search->vcResult()->view();
        EXPECT_FALSE(shown->isHidden());
        // Index of a view in the screen's subview list. The shown list must come later than the
        // table and later than the other list.
        auto place = [&](const std::shared_ptr<ui::View>& v) {
            const auto& all = search->view()->subviews();
            return std::find(all.begin(), all.end(), v) - all.begin();
        };
        EXPECT_GT(place(shown), place(search->tabView()));
        EXPECT_GT(place(shown), place(c.finalText.empty() ? search->vcResult()->view() : search->vcHistory()->view()));
        d.navigation()->popViewControllerAnimated(false);
        d.settle();
    }
}

// An empty reply sets bShowNotResult and hides the results. The header grows from 25.01 to 50.01,
// and both the no-match notice and the recommended heading show.
TEST_F(TopicSearchTest, NoMatchShowsTheNoticeOverTheRecommendedTopics) {
    service.reply("search_theme", ok(nlohmann::json::array()));
    open(2);
    d.type("无");
    d.waitFor([&] { return !search->bIsLoading; });
    EXPECT_TRUE(search->bShowNotResult);
    EXPECT_TRUE(search->vcResult()->view()->isHidden());
    EXPECT_EQ(search->heightForHeaderInSection(*search->tabView(), 0), 50.01);
    EXPECT_TRUE(d.findText("  没有匹配到相关话题"));
    EXPECT_TRUE(d.findText("  推荐话题"));
}

// Without stored history, deleting the text leaves both lists hidden and the recommended topics
// show. With history, neither list is hidden, and the stored topic is listed.
TEST_F(TopicSearchTest, EmptyingTheTextShowsTheHistoryWhenThereIsAny) {
    service.reply("search_theme", ok(nlohmann::json::array({found(4, "猫")})));
    for (bool withHistory : {false, true}) {
        SCOPED_TRACE(withHistory ? "history" : "none");
        if (withHistory) SearchHuaTiHistoryViewController::insertDB(historyTopic(8));
        open(2);
        d.type("猫");
        d.waitFor([&] { return !search->bIsLoading; });
        d.deleteBackward();
        EXPECT_EQ(search->vcHistory()->view()->isHidden(), !withHistory);
        EXPECT_EQ(search->vcResult()->view()->isHidden(), !withHistory);
        if (withHistory) EXPECT_TRUE(d.findText("话题8"));
        else EXPECT_TRUE(d.findText("  推荐话题"));
        d.navigation()->popViewControllerAnimated(false);
        d.settle();
    }
}

// Texts of only an ASCII space, an ideographic space or a no-break space send no request. They
// show the history, as an empty text does.
TEST_F(TopicSearchTest, BlanksSearchForNothing) {
    SearchHuaTiHistoryViewController::insertDB(historyTopic(8));
    for (const char* blanks : {" ", "\u3000", "\u00A0\u3000"}) {
        SCOPED_TRACE(blanks);
        open(2);
        d.type(blanks);
        d.settle();
        EXPECT_TRUE(requestsFor("search_theme").empty());
        EXPECT_FALSE(search->vcHistory()->view()->isHidden()) << "the history, as for an empty text";
        d.navigation()->popViewControllerAnimated(false);
        d.settle();
    }
}

// Tapping a result opens the topic page and stores that topic in the history. Tapping the same
// topic from the history with subType 1 opens the page again but adds no row.
TEST_F(TopicSearchTest, AResultIsStoredAndOpenedAndAHistoryTapStoresNothing) {
    service.reply("search_theme", ok(nlohmann::json::array({found(4, "猫")})));
    open(2);
    d.type("猫");
    d.waitFor([&] { return !search->bIsLoading; });
    d.tapRow(*search->vcResult()->tabView(), ui::IndexPath::forRow(0, 0));
    d.settle();
    auto page = std::dynamic_pointer_cast<HuaTiErJiViewController>(d.topScreen());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->huaTiData()->strID, "4");
    EXPECT_EQ(historyIds(), (std::vector<std::string>{"4", "清空历史记录"}));

    // Drops the search screen and the topic page, leaving only the root, so open can push a new
    // search screen.
    d.navigation()->setViewControllers({d.stack().front()}, false);
    d.settle();
    open(1);
    d.tapRow(*search->vcHistory()->tabView(), ui::IndexPath::forRow(0, 0));
    d.settle();
    ASSERT_TRUE(std::dynamic_pointer_cast<HuaTiErJiViewController>(d.topScreen()));
    EXPECT_EQ(historyIds(), (std::vector<std::string>{"4", "清空历史记录"}));
}

// Tapping the clear row empties the list and hides the history view. The store becomes empty, and
// the recommended topics show.
TEST_F(TopicSearchTest, ClearingTheHistoryShowsTheRecommendedTopics) {
    SearchHuaTiHistoryViewController::insertDB(historyTopic(8));
    open(1);
    d.tap("清空历史记录");
    d.settle();
    EXPECT_TRUE(search->vcHistory()->arrayList().empty());
    EXPECT_TRUE(search->vcHistory()->view()->isHidden());
    EXPECT_FALSE(SearchHuaTiHistoryViewController::bHasHistoryData());
    EXPECT_TRUE(d.findText("  推荐话题"));
}

// While the keyboard is up, the table ends more than 100 points above the bottom. After the field
// resigns and one second passes, the table and both lists reach the bottom of the view again.
TEST_F(TopicSearchTest, TheListsComeBackToRestWhenTheKeyboardHides) {
    open(2);
    ASSERT_TRUE(d.keyboardVisible());
    d.advance(1);
    EXPECT_LT(search->tabView()->frame().maxY(), search->view()->bounds().height() - 100);
    search->searchBar()->resignFirstResponder();
    d.advance(1);
    EXPECT_EQ(search->tabView()->frame().maxY(), search->view()->bounds().height());
    EXPECT_EQ(search->vcResult()->view()->frame().maxY(), search->view()->bounds().height());
    EXPECT_EQ(search->vcHistory()->view()->frame().maxY(), search->view()->bounds().height());
}

}  // namespace

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "support/TestEnv.h"
#include "topics/HuaTiShouYeCells.h"
#include "topics/SearchHuaTiFromShareViewController.h"
#include "topics/SearchHuaTiResultViewController.h"

namespace {

// The form that opened the chooser: it keeps what it is handed.
class ChoosingForm : public ui::ViewController, public SearchHuaTiFromShareViewControllerDelete {
public:
    // Records each topic handed back, so tests can count the calls and check the id.
    void selectTheme(const std::shared_ptr<HuaTiShouYeCellData>& topic) override { chosen.push_back(topic); }
    std::vector<std::shared_ptr<HuaTiShouYeCellData>> chosen;
};

class TopicChooserSearchTest : public TopicSearchTest {
protected:
    // Builds the chooser from the screen registry and sets delegate, dataAleadyTheme (topic 7) and
    // pageType by key. It pushes the chooser over the form and waits until the canned
    // get_theme_list reply shows its first topic.
    std::shared_ptr<SearchHuaTiFromShareViewController> openChooser(const std::shared_ptr<ui::ViewController>& form,
                                                                    int64_t pageType) {
        service.reply("get_theme_list", ok(nlohmann::json::array({found(40, "日常"), found(41, "四格")})));
        auto screen = ui::ScreenRegistry::shared().make("Main", "SearchHuaTiFromShareViewController");
        ui::setValueForKey(screen.get(), "delegate", std::any(form));
        auto current = std::make_shared<HuaTiShouYeCellData>(historyTopic(7));
        ui::setValueForKey(screen.get(), "dataAleadyTheme", std::any(current));
        ui::setValueForKey(screen.get(), "pageType", std::any(pageType));
        chooser = std::dynamic_pointer_cast<SearchHuaTiFromShareViewController>(screen);
        d.useService(service);
        d.showInNavigation(form)->pushViewController(chooser, false);
        d.waitFor([&] { return d.findText("日常") != nullptr; });
        return chooser;
    }
    // Lists each label of a section header as text@y, with y in hundredths of a point, so 25.01
    // reads as 2501.
    std::vector<std::string> headerTexts(long section) {
        std::vector<std::string> out;
        auto header = chooser->viewForHeaderInSection(*chooser->tabView(), section);
        for (auto& v : header->subviews()) {
            if (auto label = std::dynamic_pointer_cast<ui::Label>(v)) {
                out.push_back(label->text() + "@" + std::to_string(std::lround(label->frame().y() * 100)));
            }
        }
        return out;
    }
    std::shared_ptr<SearchHuaTiFromShareViewController> chooser;
};

// pageType 3 shows only the recommended heading. pageType 2 heads section 0 with the current topic
// and puts the recommended heading in section 1, which stays 25 high. With no result, the notice
// sits at y 0, the heading below it moves to 25.01, and the header grows from 25.01 to 50.01.
TEST_F(TopicChooserSearchTest, HeadersByPageTypeAndSearchOutcome) {
    struct Case {
        int64_t pageType;
        bool noResult;
        long section;
        double height;
        std::vector<std::string> labels;  // text@y in hundredths
    } cases[] = {
        {3, false, 0, 25.01, {"  推荐话题@1"}},
        {3, true, 0, 50.01, {"  没有匹配到相关话题@0", "  推荐话题@2501"}},
        {2, false, 0, 25.01, {"  当前话题@1"}},
        {2, true, 0, 50.01, {"  没有匹配到相关话题@0", "  当前话题@2501"}},
        {2, true, 1, 25, {"  推荐话题@1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pageType) + (c.noResult ? " no result" : "") + " section " + std::to_string(c.section));
        openChooser(std::make_shared<ChoosingForm>(), c.pageType);
        // bShowNotResult is set directly, so the headers are checked without running a search.
        chooser->bShowNotResult = c.noResult;
        EXPECT_EQ(chooser->heightForHeaderInSection(*chooser->tabView(), c.section), c.height);
        EXPECT_EQ(headerTexts(c.section), c.labels);
        d.navigation()->setViewControllers({d.stack().front()}, false);
        d.settle();
    }
}

TEST_F(TopicChooserSearchTest, RowsAreTheTopicRowAndTheBarStartsWithTheFixedSpace) {
    openChooser(std::make_shared<ChoosingForm>(), 2);
    auto& table = *chooser->tabView();
    // Row 0 of section 0 (the current topic) and row 0 of section 1 (a recommended topic) both use
    // the topic cell. Both have the same text colours and an empty admin button title.
    for (const auto& path : {ui::IndexPath::forRow(0, 0), ui::IndexPath::forRow(0, 1)}) {
        auto row = std::dynamic_pointer_cast<HuaTiShouYeTableViewCell>(table.cellForRowAtIndexPath(path));
        ASSERT_TRUE(row) << "section " << path.section;
        EXPECT_EQ(row->labName->textColor(), gfx::Color::fromHex(0x3E3A39));
        EXPECT_EQ(row->labCount->textColor(), gfx::Color::fromHex(0x9F9FA0));
        EXPECT_TRUE(row->adminBtn->titleForState(ui::ControlStateNormal).value_or("").empty());
    }
    auto first = std::dynamic_pointer_cast<HuaTiShouYeTableViewCell>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, 1)));
    EXPECT_EQ(first->labName->text(), "日常");
    // Topic 40 from found has article_count 80.
    EXPECT_EQ(first->labCount->text(), "80个作品");
    const auto& left = chooser->navigationItem().leftBarButtonItems();
    ASSERT_EQ(left.size(), 2u);
    // The left bar holds a fixed space of width -10, then a 40 by 40 custom back view.
    EXPECT_EQ(left[0]->width(), -10);
    ASSERT_TRUE(left[1]->customView());
    EXPECT_EQ(left[1]->customView()->frame().size, (gfx::Size{40, 40}));
    // On the app's coral bar the arrow is white.
    d.navigation()->navigationBar()->setBackgroundImage(gfx::Image::named("NavigationBar-Backgroud"));
    d.settle();
    const gfx::Image shot = d.screenshot(test::tempDir() / "topic-chooser.png");
    ASSERT_TRUE(shot);
    const auto& back = *left[1]->customView();
    const gfx::Rect r = back.superview()->convertRectToView(back.frame(), nullptr);
    // Counts pixels in the back view whose three colour channels all exceed 230. Rect coordinates
    // are doubled to match the screenshot's pixels. More than 40 such pixels means a light arrow
    // is drawn on the bar.
    int light = 0;
    for (int y = static_cast<int>(r.minY() * 2); y < static_cast<int>(r.maxY() * 2); ++y) {
        for (int x = static_cast<int>(r.minX() * 2); x < static_cast<int>(r.maxX() * 2); ++x) {
            const uint32_t p = shot.pixelARGB(x, y);
            if (((p >> 16) & 0xFF) > 230 && ((p >> 8) & 0xFF) > 230 && (p & 0xFF) > 230) ++light;
        }
    }
    EXPECT_GT(light, 40);
    // Tapping the back view pops the chooser, leaving only the form.
    d.tap(back);
    d.advance(1);
    EXPECT_EQ(d.stack().size(), 1u);
}

// A tapped result goes to the delegate's selectTheme, and the chooser pops back to the form.
// Nothing is written to the search history.
TEST_F(TopicChooserSearchTest, AResultGoesToTheFormAndTheHistoryStaysAsItWas) {
    auto form = std::make_shared<ChoosingForm>();
    service.reply("search_theme", ok(nlohmann::json::array({found(4, "猫")})));
    openChooser(form, 2);
    d.type("猫");
    d.waitFor([&] { return !chooser->bIsLoading && !chooser->vcResult()->arrayList().empty(); });
    EXPECT_FALSE(chooser->vcResult()->view()->isHidden());
    d.tapRow(*chooser->vcResult()->tabView(), ui::IndexPath::forRow(0, 0));
    d.advance(1);
    EXPECT_EQ(d.topScreen(), form);
    ASSERT_EQ(form->chosen.size(), 1u);
    EXPECT_EQ(form->chosen[0]->strID, "4");
    EXPECT_TRUE(historyIds().empty());
}

// Deleting the text clears bShowNotResult and removes the notice.
TEST_F(TopicChooserSearchTest, NoMatchShowsTheNoticeAndEmptyTextBringsTheListBack) {
    service.reply("search_theme", ok(nlohmann::json::array()));
    openChooser(std::make_shared<ChoosingForm>(), 3);
    d.type("无");
    d.waitFor([&] { return !chooser->bIsLoading; });
    EXPECT_TRUE(chooser->bShowNotResult);
    EXPECT_TRUE(d.findText("  没有匹配到相关话题"));
    d.deleteBackward();
    EXPECT_FALSE(chooser->bShowNotResult);
    EXPECT_FALSE(d.findText("  没有匹配到相关话题"));
}

// Runs the same typing cases as the search screen. Afterwards the results show unless the field
// ended empty.
TEST_F(TopicChooserSearchTest, KeysTypedWhileASearchRunsStayAndTheFinalTextIsSearchedOnceItAnswers) {
    service.reply("search_theme", ok(nlohmann::json::array({found(4, "上班族")})));
    for (const auto& c : typingWhileSearchingCases()) {
        SCOPED_TRACE(c.name);
        openChooser(std::make_shared<ChoosingForm>(), 3);
        typeWhileSearching(d, service, c, [&] { return chooser->bIsLoading; }, [&] { return chooser->searchBar()->text(); });
        EXPECT_EQ(chooser->vcResult()->view()->isHidden(), c.finalText.empty());
        d.navigation()->setViewControllers({d.stack().front()}, false);
        d.settle();
    }
}

// Ideographic spaces alone send no request, keep the results hidden and set no notice.
TEST_F(TopicChooserSearchTest, BlanksSearchForNothing) {
    openChooser(std::make_shared<ChoosingForm>(), 3);
    d.type("\u3000\u3000");
    d.settle();
    EXPECT_TRUE(requestsFor("search_theme").empty());
    EXPECT_TRUE(chooser->vcResult()->view()->isHidden());
    EXPECT_FALSE(chooser->bShowNotResult);
}

// Row 0 of section 0 is the topic passed in as dataAleadyTheme, id 7. Tapping it hands that same
// topic to the form and returns to the form.
TEST_F(TopicChooserSearchTest, TheCurrentTopicIsHandedBackItself) {
    auto form = std::make_shared<ChoosingForm>();
    openChooser(form, 2);
    d.tapRow(*chooser->tabView(), ui::IndexPath::forRow(0, 0));
    d.advance(1);
    ASSERT_EQ(form->chosen.size(), 1u);
    EXPECT_EQ(form->chosen[0]->strID, "7");
    EXPECT_EQ(d.topScreen(), form);
}

}  // namespace

#include "model/AppState.h"
#include "platform/ui/TabBarController.h"
#include "topics/HuaTiShouYeViewController.h"

namespace {

class RecommendedTopicsTest : public topics_test::TopicsTest {};

// The home screen fills topics::recommendedTopics from list_theme_main: pinned topics first, then
// theme_list, with the empty admin list adding nothing. Without pins only theme_list remains. The
// first check expects the shared list to be empty before each case.
TEST_F(RecommendedTopicsTest, TheTopicHomeRowsFlattenWithAndWithoutTheStrip) {
    using topics_test::topicJson;
    struct Case {
        const char* name;
        nlohmann::json pins;
        std::vector<std::string> ids;
    } cases[] = {
        {"with strip", nlohmann::json::array({topicJson(31, "每日一画"), topicJson(32, "猫咪")}), {"31", "32", "34", "35"}},
        {"without strip", nlohmann::json::array(), {"34", "35"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(topics::recommendedTopics().empty());
        service.reply("list_theme_main", ok({{"top_theme_list", c.pins},
                                             {"admin_theme_list", nlohmann::json::array()},
                                             {"theme_list", nlohmann::json::array({topicJson(34, "吃货"), topicJson(35, "夏日")})}}));
        test::UiDriver d{test::UiDriver::kMediumScreen};
        d.useService(service);
        auto tabs = std::make_shared<ui::TabBarController>();
        auto home = std::make_shared<HuaTiShouYeViewController>();
        tabs->setViewControllers({std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>()),
                                  std::make_shared<ui::NavigationController>(home)},
                                 false);
        // The tab controller is registered in AppState while the home screen loads, and is reset
        // after each case.
        AppState::shared().myTabController = tabs;
        d.show(tabs);
        // Selecting the second tab shows the home screen. The loop then waits until its bottom
        // list has rows before reading the recommended topics.
        tabs->setSelectedIndex(1);
        d.waitFor([&] { return !home->arrayBottom().empty(); });
        std::vector<std::string> ids;
        for (const auto& topic : topics::recommendedTopics()) ids.push_back(topic->strID.value_or(""));
        EXPECT_EQ(ids, c.ids);
        AppState::shared().myTabController.reset();
    }
}

}  // namespace
