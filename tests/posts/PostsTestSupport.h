/*
 * Shared helpers for the posts tests. `post` builds a VidoraAndShareData record with fixed ids and
 * a list of pictures. RecordingHost is a view controller that owns one table of ThemeDetailCell
 * rows and serves as its data source, its delegate and each cell's delegate, appending every row
 * callback to `calls` for tests to read. PostsTest clears the shared cookie jar, points the
 * "serviceBaseAddress" setting at its own FakeService and registers the posts screens before each
 * test. After each test it drains the main run loop and clears the current text measurer.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "kit/PicAndNumButton.h"
#include "model/VidoraAndShareData.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/gfx/FixedTextMeasurer.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/net/CookieJar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "posts/PostTapCarriers.h"
#include "posts/PostsScreens.h"
#include "posts/ThemeDetailCell.h"
#include "posts/ThemeDetailCellDelegate.h"
#include "support/FakeService.h"
#include "support/UiDriver.h"

namespace posts_test {

// A post record with `n` pictures of the given overSize values (the rest 0).
inline std::shared_ptr<VidoraAndShareData> post(int64_t type, int64_t fileCount, std::vector<int64_t> overSizes = {},
                                                size_t pictures = SIZE_MAX) {
    // Article id 77 and author id 501 are fixed, so a test can check which post a recorded call
    // carried.
    auto d = std::make_shared<VidoraAndShareData>();
    d->article_id = 77;
    d->type = type;
    d->file_count = fileCount;
    d->user_id_art = 501;
    d->nickName_art = "画手阿青";
    // The default SIZE_MAX means "one picture per file", with negative counts clamped to 0. For
    // example, post(1, -2) has no pictures and post(1, 3, {5}) has three pictures with overSize 5,
    // 0, 0. An explicit `pictures` lets the list length differ from file_count.
    const size_t n = pictures == SIZE_MAX ? static_cast<size_t>(std::max<int64_t>(fileCount, 0)) : pictures;
    for (size_t i = 0; i < n; ++i) {
        auto p = std::make_shared<ThemeSharePicData>();
        p->path_t = "http://127.0.0.1:9/pics/" + std::to_string(i) + ".png";
        // Entries past the end of overSizes default to 0, and extra entries are ignored.
        p->overSize = i < overSizes.size() ? overSizes[i] : 0;
        d->picList.push_back(p);
    }
    return d;
}

// A screen with one table of post rows that records what the rows hand it.
class RecordingHost : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate,
                      public ThemeDetailCellDelegate {
public:
    // One entry per delegate callback, in the order the rows delivered them.
    struct Call {
        std::string name;
        int64_t articleId = 0;  // the carried post (0 for the author tap)
        int64_t value = 0;      // the author id, the picture's num
    };

    std::vector<std::shared_ptr<VidoraAndShareData>> posts;
    std::vector<Call> calls;
    std::shared_ptr<ui::TableView> table;

    void viewDidLoad() override {
        // The table takes the view's bounds at load time, so later resizes of the host view do not
        // reach it.
        table = std::make_shared<ui::TableView>(view()->bounds());
        // shared_from_this requires the host to be owned by a shared_ptr before viewDidLoad runs.
        // The same object is handed to the table as both its data source and its delegate.
        auto self = std::dynamic_pointer_cast<RecordingHost>(shared_from_this());
        table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
        table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
        view()->addSubview(table);
    }
    // The row count follows `posts`, so a test that changes the vector must reload the table.
    long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(posts.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
        // A reused cell may still hold an earlier row's post and delegate, so both are set again
        // below whether the cell was dequeued or newly made.
        auto cell = std::dynamic_pointer_cast<ThemeDetailCell>(t.dequeueReusableCellWithIdentifier("themeDetailCell"));
        if (!cell) cell = std::make_shared<ThemeDetailCell>();
        cell->setThemeDetail_pvc(std::dynamic_pointer_cast<RecordingHost>(shared_from_this()));
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        // The row is used as an index without a check; it stays in range because the row count is
        // posts.size().
        cell->setVidOraAndShareData(posts[static_cast<size_t>(ip.row)]);
        return cell;
    }
    double heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
        // The height comes from the same post the row shows, through the cell's static measure, so
        // it matches the cell's content.
        return ThemeDetailCell::getCellHeight(&t, *posts[static_cast<size_t>(ip.row)]);
    }

    // The article id comes from the button's carried post, or 0 when it carries none. The value
    // field stays 0.
    void record(const std::string& name, PicAndNumButton& b) {
        calls.push_back({name, b.vidOraAndShareData ? b.vidOraAndShareData->article_id : 0, 0});
    }
    void tapAuthorAction(TapAuthor& tap) override { calls.push_back({"tapAuthorAction", 0, tap.user_id}); }
    void topicDetailBtnAction(PicAndNumButton& b) override { record("topicDetailBtnAction", b); }
    void moreBtnAction(PicAndNumButton& b) override { record("moreBtnAction", b); }
    void likeBtnAction(PicAndNumButton& b) override { record("likeBtnAction", b); }
    void unLikeBtnAction(PicAndNumButton& b) override { record("unLikeBtnAction", b); }
    void commentTopicDetail(PicAndNumButton& b) override { record("commentTopicDetail", b); }
    void shareBtnAction(PicAndNumButton& b) override { record("shareBtnAction", b); }
    // A picture tap records the carried post's id and the picture's num.
    void showPicOfAllScreen(PicDetailAllOfScreenTap& tap) override {
        calls.push_back({"showPicOfAllScreen", tap.vidOraOrShareDetail ? tap.vidOraOrShareDetail->article_id : 0,
                         tap.num});
    }
};

class PostsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cookies are removed first so that no session cookie from an earlier test reaches this
        // test's requests.
        net::CookieJar::shared().removeAll();
        base::Settings::shared().setString("serviceBaseAddress", service.appBase());
        posts::registerPostsScreens();
    }
    void TearDown() override {
        // Pending main-loop work runs out before the fixture and its service are destroyed.
        // Clearing the measurer afterwards keeps the fixed metrics from leaking into the next
        // test.
        base::RunLoop::main().runUntilIdle();
        gfx::TextMeasurer::setCurrent(nullptr);
    }
    // Fixed metrics make measured text heights repeatable, and they stay in place until TearDown
    // resets the measurer.
    void useFixedMetrics() { gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedTextMeasurer>()); }
    std::vector<test::RecordedRequest> requestsFor(const std::string& action) const { return service.requestsFor(action); }

    // Each test gets its own service, and SetUp writes its address into the settings.
    test::FakeService service;
};

}  // namespace posts_test
