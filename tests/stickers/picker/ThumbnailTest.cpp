#include "PickerFixture.h"

#include <filesystem>
#include <set>
#include <fstream>

#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "stickers/picker/ExpDetailCell.h"
#include "stickers/picker/StickerThumbnails.h"
#include "stickers/store/DirectoryLocations.h"

namespace {

class ThumbnailTest : public PickerTest {
protected:
    // Thumbnails on the page's cells on screen: (cells, cells showing a picture).
    static std::pair<size_t, size_t> thumbnails(ExpDetailVC& page) {
        size_t cells = 0, shown = 0;
        for (const auto& cell : page.mainCollectionView()->visibleCells()) {
            auto sticker = std::dynamic_pointer_cast<ExpDetailCell>(cell);
            if (!sticker) continue;
            ++cells;
            shown += sticker->expDetailImageView()->image() ? 1 : 0;
        }
        return {cells, shown};
    }
    // Closes the picker the way its close button does and lets the dismissal finish.
    void close(test::UiDriver& d, ExpressionVC& picker) {
        picker.close();
        d.advance(ui::ViewController::kPresentDuration);
        d.settle();
    }
};

// Ten stickers in each of three packages: more thumbnails than run at once. They are on the
// grid as soon as the loop has run, without any clock passing; a second opening shows them
// from the cache before the loop runs at all, and no address is fetched twice.
TEST_F(ThumbnailTest, ServiceThumbnailsFillTheGridOnceTheLoopRunsAndASecondOpeningShowsThemAtOnce) {
    script(2, {{12, "小熊"}, {13, "猫咪"}, {14, "对话框"}}, 10);
    tipSeen();
    test::UiDriver d;
    auto picker = present(d);
    d.advance(ExpressionVC::kFirstKindDelay);
    auto page = picker->expVCList()[1];
    d.settle();
    const auto [cells, shown] = thumbnails(*page);
    ASSERT_GT(cells, StickerThumbnails::kMaxLoads);
    EXPECT_EQ(shown, cells);
    const auto first = std::dynamic_pointer_cast<ExpDetailCell>(page->mainCollectionView()->visibleCells().front());
    EXPECT_EQ(first->expDetailImageView()->image().colorAt(12, 12), gfx::Color::blue());

    close(d, *picker);
    auto again = present(d);
    d.advance(ExpressionVC::kFirstKindDelay);
    d.settle();
    auto second = again->expVCList()[1];
    second->mainCollectionView()->reloadData();
    second->mainCollectionView()->layoutIfNeeded();
    const auto [cellsAgain, shownAgain] = thumbnails(*second);
    EXPECT_EQ(shownAgain, cellsAgain) << "from the cache, before any turn of the loop";
    std::set<std::string> addresses;
    for (const auto& r : service.requests()) {
        if (r.path == "/pics/thumb.png") {
            EXPECT_TRUE(addresses.insert(r.query).second) << r.query << " fetched twice";
        }
    }
}

// A page of thirty stickers asks for its thumbnails a few at a time: a service that is slow
// to answer has four of them in hand, not thirty connections, and the rest follow as those
// arrive.
TEST_F(ThumbnailTest, AtMostFourThumbnailsAreFetchedAtOnce) {
    service.reply("list_my_expression_kind", test::FakeReply::json(kindsReply(2)));
    service.reply("show_my_expression_kind", test::FakeReply::json(packagesReply({{12, "小熊"}})));
    nlohmann::json list = nlohmann::json::array();
    for (int i = 1; i <= 30; ++i) {
        list.push_back({{"exp_id", 1200 + i},
                        {"path", service.url("/pics/full.png") + "?s=" + std::to_string(i)},
                        {"path_t", service.url("/app/thumb.png") + "?s=" + std::to_string(i)}});
    }
    service.reply("show_expression_cat",
                  test::FakeReply::json(nlohmann::json{{"status", true}, {"result", {{"exp_cat_id", 12}, {"list", list}}}}.dump()));
    servePicture("/app/thumb.png", gfx::Color::blue());
    service.hold("thumb.png");
    tipSeen();
    test::UiDriver d;
    auto picker = present(d);
    auto asked = [&] { return service.requestsFor("thumb.png").size(); };
    d.advanceWhileInFlight(ExpressionVC::kFirstKindDelay);
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return asked() >= 4; }));
    EXPECT_FALSE(base::RunLoop::main().runUntil([&] { return asked() > 4; }, 0.2)) << asked() << " asked at once";
    service.release("thumb.png");
    d.settle();
    auto page = picker->expVCList()[1];
    const auto [cells, shown] = thumbnails(*page);
    EXPECT_EQ(shown, cells);
    EXPECT_EQ(asked(), 30u);
}

// The history's thumbnails are the stored files: read off the main thread and kept, so the
// second opening shows them even after the files are gone.
TEST_F(ThumbnailTest, StoredHistoryThumbnailsAreReadOnceAndShownWhenTheyArrive) {
    service.reply("list_my_expression_kind", test::FakeReply::json(kindsReply(0)));
    auto db = ExpressionDataBaseHelper::initWithCreateTable();
    std::vector<std::filesystem::path> files;
    for (int i = 1; i <= 6; ++i) {
        auto folder = DirectoryLocations::applicationExpDownloadDirectory("12");
        ASSERT_TRUE(folder);
        const auto name = "12" + std::to_string(i) + "_t.png";
        const auto bytes = gfx::Png::encode(gfx::Image::filled(8, 8, gfx::Color::green()));
        std::ofstream(*folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        files.push_back(*folder / name);
        auto stored = std::make_shared<ExpItemsInfo>();
        stored->exp_cat_id = 12;
        stored->exp_id = 1200 + i;
        stored->exp_path = "http://127.0.0.1:9/" + std::to_string(i) + ".png";
        stored->exp_local_path = "ExpDownload/12/" + name;
        stored->exp_local_path_t = "ExpDownload/12/" + name;
        db->addEntireExpCatAndItems(std::nullopt, {stored});
        db->addExpUsedHistory({12, 1200 + i, std::nullopt});
    }
    tipSeen();
    test::UiDriver d;
    if (!host->isViewLoaded() || !host->view()->window()) d.show(host);
    auto picker = std::make_shared<ExpressionVC>();
    auto nav = std::make_shared<ui::NavigationController>(picker);
    nav->setNavigationBarHidden(true);
    host->presentViewController(nav, false);
    // The turn that makes the grid: its cells are there, their pictures still on their way.
    auto cellsMade = [&] {
        return !picker->expVCList().empty() && thumbnails(*picker->expVCList().front()).first == 6;
    };
    ASSERT_TRUE(base::RunLoop::main().runUntil(cellsMade));
    auto history = picker->expVCList().front();
    EXPECT_EQ(thumbnails(*history).second, 0u) << "nothing decoded on the main thread while the grid was made";
    d.settle();
    EXPECT_EQ(thumbnails(*history).second, 6u);

    close(d, *picker);
    for (const auto& file : files) std::filesystem::remove(file);
    auto again = present(d);
    EXPECT_EQ(thumbnails(*again->expVCList().front()).second, 6u);
}

}  // namespace
