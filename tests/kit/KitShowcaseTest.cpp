/*
 * Places a carousel, a badge on a top-band button, two rating buttons, a GIF, page dots and a
 * comment input holding three typed rows on one window. It then runs the manual loop for 3.5 s,
 * lays out and snapshots at scale 2. The checks are that the carousel turned once to the second
 * banner, that the comment bar's top edge sits at the expected pixel row, and that the badge sits
 * on the button. Window, loop and touch helpers come from kit_test::WindowFixture.
 */
#include <cstdlib>
#include <fstream>

#include "KitTestSupport.h"
#include "kit/BadgeValueItem.h"
#include "kit/CommentInputView.h"
#include "kit/CycleScrollView.h"
#include "kit/GifView.h"
#include "kit/PicAndNumButton.h"
#include "kit/SmallPageControl.h"
#include "platform/base/Paths.h"
#include "platform/gfx/Png.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace kit_showcase_test {

using gfx::Rect;

// One screen with the kit's widgets as people see them, drawn with the real fonts. With
// ZGB_SNAPSHOT_DIR set the picture is written there as "kit.png".
struct Showcase : kit_test::WindowFixture {};

TEST_F(Showcase, TheKitWidgetsDrawTogether) {
    // Clearing the measurer after the fixture installed the fixed one makes text use real font
    // metrics, and the pixel checks depend on that. TearDown clears it again.
    gfx::TextMeasurer::setCurrent(nullptr);
    window->setBackgroundColor(gfx::Color::white());

    const std::vector<std::string> titles = {"本周话题：猫咪的一天", "漫画大赛开始报名啦", "新表情包上线", "Zingbo 两周年"};
    const gfx::Color tints[] = {gfx::Color::fromHex(0x4A90E2), gfx::Color::fromHex(0xF5A623),
                                gfx::Color::fromHex(0x7ED321), gfx::Color::fromHex(0xBD10E0)};
    std::vector<std::shared_ptr<ui::View>> pages;
    for (size_t i = 0; i < titles.size(); ++i) {
        auto page = std::make_shared<ui::Label>(Rect(0, 0, 375, 180));
        page->setBackgroundColor(tints[i]);
        page->setText("Banner " + std::to_string(i + 1));
        page->setFont(gfx::Font::boldSystem(28));
        page->setTextColor(gfx::Color::white());
        page->setTextAlignment(gfx::TextAlignment::Center);
        pages.push_back(page);
    }
    auto carousel = std::make_shared<CycleScrollView>(Rect(0, 64, 375, 180), 3, titles, false);
    // Both callbacks capture pages by reference, so pages must outlive the carousel's calls to
    // them. Both live to the end of the test.
    carousel->setFetchContentViewAtIndex([&pages](int64_t i) { return pages[static_cast<size_t>(i)]; });
    carousel->setTotalPagesCount([&pages] { return static_cast<int64_t>(pages.size()); });
    window->addSubview(carousel);

    auto bar = std::make_shared<ui::View>(Rect(0, 0, 375, 64));
    bar->setBackgroundColor(gfx::Color::fromHex(0xF7F7F7));
    window->addSubview(bar);
    auto messages = std::make_shared<ui::Button>(Rect(320, 26, 40, 30));
    messages->setTitle(std::string("消息"), ui::ControlStateNormal);
    messages->setTitleColor(gfx::Color::fromHex(0x333333), ui::ControlStateNormal);
    messages->titleLabel()->setFont(gfx::Font::system(15));
    bar->addSubview(messages);
    auto badgeItem = std::make_shared<BadgeValueItem>(messages);
    badgeItem->setBadgeValue("12");

    auto rating = std::make_shared<PicAndNumButton>(Rect(20, 260, 160, 30));
    rating->setButtonWithTitle("创意", "8.5", ui::ControlStateNormal);
    window->addSubview(rating);
    auto unrated = std::make_shared<PicAndNumButton>(Rect(190, 260, 160, 30));
    // A nullopt number draws the title with no score beside it.
    unrated->setButtonWithTitle("画面", std::nullopt, ui::ControlStateNormal);
    window->addSubview(unrated);

    const auto zhaomu = base::Paths::bundleData("zhaomu.gif");
    // The GIF comes from bundled data, and the test stops here if that data is absent.
    ASSERT_TRUE(zhaomu);
    auto gif = std::make_shared<GifView>(Rect(67, 310, 240, 80), *zhaomu);
    window->addSubview(gif);

    auto dots = std::make_shared<SmallPageControl>(Rect(137, 400, 100, 20));
    dots->setPageIndicatorTintColor(gfx::Color::lightGray());
    dots->setCurrentPageIndicatorTintColor(gfx::Color::fromHex(0xF57B6E));
    dots->setNumberOfPages(3);
    dots->setCurrentPage(1);
    window->addSubview(dots);

    auto screen = std::make_shared<ui::ViewController>();
    auto comment = std::make_shared<CommentInputView>(screen);
    window->addSubview(comment);
    comment->showKeyboard();
    // Two newlines make three lines, so the input grows to three rows. The pixel checks below
    // measure the bar at 86 pt above the bottom.
    comment->TextViewInput().insertText("画得真好！\n第二行\n第三行");

    advance(3.5);  // one turn of the carousel, the badge and bar animations done
    settle();
    ui::Window::layoutAll();
    const gfx::Image shot = window->snapshot(2);
    if (const char* dir = std::getenv("ZGB_SNAPSHOT_DIR")) {
        auto bytes = gfx::Png::encode(shot);
        std::ofstream(std::string(dir) + "/kit.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_EQ(carousel->myBannerTitleLab()->text(), titles[1]);
    // Pixel (20, 200) at scale 2 is point (10, 100), inside the carousel's 64–244 band, so it
    // shows the middle banner's tint.
    EXPECT_EQ(shot.colorAt(20, 2 * 100).argb32(), tints[1].argb32()) << "the second banner in the middle";
    // 2 × (667 − 86) is the bar's top edge in pixels. 4 px below it is the bar's grey (red 0.86);
    // 4 px above it is still the white ground, each within 2/255.
    EXPECT_NEAR(shot.colorAt(2 * 5, 2 * (667 - 86) + 4).r, 0.86, 2 / 255.0) << "the comment bar grew to three rows";
    EXPECT_NEAR(shot.colorAt(2 * 5, 2 * (667 - 86) - 4).r, 1.0, 2 / 255.0);
    EXPECT_EQ(badgeItem->badge()->superview(), messages);
}

}  // namespace kit_showcase_test
