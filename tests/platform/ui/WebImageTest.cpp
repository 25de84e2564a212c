/*
 * Tests the helpers that load a picture from an address into an image view or a button state,
 * against a fake web service and a fresh shared image loader for each test. Each test starts
 * loads, records what every completion reports in an Outcome, and runs the main run loop until
 * those completions have come in. The checks cover where a picture came from and whether it fades
 * in, that only a view's latest request completes, what an empty address does, per-state button
 * pictures, and the decoded size at which a cached picture is kept.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/base/RunLoop.h"
#include "platform/net/ImageCache.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/WebImage.h"
#include "support/FakeService.h"

namespace webimage_test {

using net::ImageSource;
using test::FakeReply;

// Serves a 4 by 4 PNG of one colour as image/png, optionally delayed, so the tests can tell each
// address apart by its colour.
FakeReply pictureReply(const gfx::Color& color, double delay = 0) {
    auto bytes = gfx::Image::filled(4, 4, color).pngData();
    FakeReply reply = FakeReply::text(std::string(bytes.begin(), bytes.end()), "image/png");
    reply.delay = delay;
    return reply;
}

bool isColor(const gfx::Image& image, const gfx::Color& color) {
    // The expected pixel comes from a 1 by 1 image of the same colour, so both sides go through
    // the same ARGB packing; the width check confirms the served 4 by 4 picture rather than some
    // other image.
    return image && image.pixelWidth() == 4 && image.pixelARGB(0, 0) == gfx::Image::filled(1, 1, color).pixelARGB(0, 0);
}

// What a view's completion reported; calls stays 0 while none has run, which the tests use to show
// that a callback was withdrawn.
struct Outcome {
    int calls = 0;
    ImageSource source = ImageSource::None;
    bool failed = false;
};

struct WebImageTest : ::testing::Test {
    test::FakeService service;
    std::shared_ptr<net::ImageLoader> loader = std::make_shared<net::ImageLoader>();

    void SetUp() override {
        // Installing this test's loader as the shared one gives each test an empty memory cache
        // and lets it read that cache directly.
        net::ImageLoader::setShared(loader);
        service.replyAt("/pics/red.png", pictureReply(gfx::Color::red()));
        service.replyAt("/pics/blue.png", pictureReply(gfx::Color::blue()));
        service.replyAt("/pics/slow.png", pictureReply(gfx::Color::green(), 0.3));
    }
    ui::WebImageCompletion record(Outcome& out) {
        // Captures the Outcome by reference, so the Outcome must outlive every callback that can
        // still run.
        return [&out](const gfx::Image&, const std::optional<net::ImageError>& error, ImageSource source) {
            ++out.calls;
            out.source = source;
            out.failed = error.has_value();
        };
    }
    void waitFor(const Outcome& out) {
        // Fails if no completion arrives; the idle run afterwards lets work queued alongside the
        // completion, such as the fade, take effect before the checks.
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return out.calls > 0; }));
        base::RunLoop::main().runUntilIdle();
    }
};

TEST_F(WebImageTest, FadesInOnlyPicturesFromTheNetwork) {
    const std::string url = service.url("pics/red.png");
    struct Step {
        const char* name;
        bool dropMemory;  // force the disk cache
        ImageSource source;
        bool fades;
    };
    const Step steps[] = {
        {"first fetch", false, ImageSource::Network, true},
        {"memory cache", false, ImageSource::Memory, false},
        {"disk cache", true, ImageSource::Disk, false},
    };
    // The steps rely on running in order, because the first fills the memory and disk caches that
    // the later two read from.
    for (const auto& step : steps) {
        if (step.dropMemory) {
            loader->getSize();  // waits for the disk write of the first fetch
            loader->clearMemory();
        }
        auto view = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, 40, 40));
        Outcome out;
        ui::setImageWithURL(*view, url, {}, {}, record(out));
        waitFor(out);
        EXPECT_EQ(out.source, step.source) << step.name;
        EXPECT_TRUE(isColor(view->image(), gfx::Color::red())) << step.name;
        auto fade = view->layer()->animationForKey(ui::kWebImageFadeKey);
        EXPECT_EQ(fade != nullptr, step.fades) << step.name;
        if (fade) {
            EXPECT_EQ(fade->kind, ui::LayerAnimation::Kind::Transition);
            EXPECT_EQ(fade->transitionType, "fade");
            EXPECT_DOUBLE_EQ(fade->duration, 0.3);
        }
    }
    // One request in all shows that the second and third steps never reached the network.
    EXPECT_EQ(service.requestCount(), 1u);
}

TEST_F(WebImageTest, APlainLoadPutsANetworkPictureOnWithoutTheFade) {
    auto view = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, 40, 40));
    Outcome out;
    // The last argument turns the fade off even for a picture fetched from the network.
    ui::setImageWithURL(*view, service.url("pics/red.png"), {}, {}, record(out), ui::WebImageTransition::None);
    waitFor(out);
    EXPECT_EQ(out.source, ImageSource::Network);
    EXPECT_TRUE(isColor(view->image(), gfx::Color::red()));
    EXPECT_EQ(view->layer()->animationForKey(ui::kWebImageFadeKey), nullptr);
}

TEST_F(WebImageTest, AReusedViewShowsOnlyItsLatestPicture) {
    auto cell = std::make_shared<ui::ImageView>();
    auto other = std::make_shared<ui::ImageView>();
    Outcome slow, fast, otherSlow;
    ui::setImageWithURL(*cell, service.url("pics/slow.png"), {}, {}, record(slow));
    // Another view keeps the slow fetch going, so its picture does arrive.
    ui::setImageWithURL(*other, service.url("pics/slow.png"), {}, {}, record(otherSlow));
    // A second request for the same view replaces its first, so cell's slow callback never runs,
    // while the slow fetch goes on for other.
    ui::setImageWithURL(*cell, service.url("pics/blue.png"), {}, {}, record(fast));
    waitFor(fast);
    waitFor(otherSlow);
    EXPECT_TRUE(isColor(other->image(), gfx::Color::green()));
    EXPECT_TRUE(isColor(cell->image(), gfx::Color::blue()));
    EXPECT_EQ(slow.calls, 0);
    EXPECT_EQ(fast.calls, 1);

    // A view that goes away withdraws its request: nothing runs for it afterwards.
    Outcome gone;
    auto doomed = std::make_shared<ui::ImageView>();
    ui::setImageWithURL(*doomed, service.url("pics/red.png"), {}, {}, record(gone));
    // Dropping the last reference ends the view before its fetch can complete.
    doomed.reset();
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(gone.calls, 0);
}

TEST_F(WebImageTest, EmptyAddressShowsThePlaceholderAndDropsTheOldPicture) {
    const gfx::Image old = gfx::Image::filled(4, 4, gfx::Color::black());
    const gfx::Image placeholder = gfx::Image::filled(4, 4, gfx::Color::white());
    struct Case {
        const char* name;
        gfx::Image placeholder;
    };
    const Case cases[] = {{"with a placeholder", placeholder}, {"without one", {}}};
    for (const auto& c : cases) {
        auto view = std::make_shared<ui::ImageView>();
        view->setImage(old);
        Outcome out;
        // An empty address sends no request: the placeholder, or no image when it is empty,
        // replaces the old black picture before the call returns, and the completion later reports
        // an error.
        ui::setImageWithURL(*view, "", c.placeholder, {}, record(out));
        EXPECT_TRUE(view->image().sameBitmap(c.placeholder)) << c.name;  // at once
        waitFor(out);
        EXPECT_TRUE(out.failed) << c.name;
        EXPECT_TRUE(view->image().sameBitmap(c.placeholder)) << c.name;
    }
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(WebImageTest, ButtonStatesTakeTheirOwnPictures) {
    auto button = std::make_shared<ui::Button>();
    Outcome image, background;
    ui::setImageWithURL(*button, service.url("pics/red.png"), ui::ControlStateNormal, {}, {}, record(image));
    ui::setBackgroundImageWithURL(*button, service.url("pics/blue.png"), ui::ControlStateSelected, {}, {},
                                  record(background));
    waitFor(image);
    waitFor(background);
    EXPECT_TRUE(isColor(button->imageForState(ui::ControlStateNormal), gfx::Color::red()));
    EXPECT_TRUE(isColor(button->backgroundImageForState(ui::ControlStateSelected), gfx::Color::blue()));
    // Normal's background stays empty, so neither a state's image nor another state's background
    // is put there.
    EXPECT_TRUE(button->backgroundImageForState(ui::ControlStateNormal).isNull());
}

TEST_F(WebImageTest, AViewKeepsItsPictureAtTheSizeItShowsIt) {
    // A 2000 x 2000 picture (16 MB decoded) on a 375 x 667-point screen at scale 2. A view that
    // fills with it covers its own device pixels; one that shows it at its own size, or has no
    // size yet, covers the screen's (1334 of 2000 a side); its size in points stays 2000.
    auto big = gfx::Image::filled(2000, 2000, gfx::Color::red()).pngData();
    service.replyAt("/pics/big.png", FakeReply::text(std::string(big.begin(), big.end()), "image/png"));
    const std::string url = service.url("pics/big.png");
    // Filling 50 by 40 points at scale 2 covers 100 by 80 pixels, and a square picture filling
    // that needs 100 a side; the 60 by 30 button background likewise needs 120.
    auto filled = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, 50, 40));
    filled->setContentMode(ui::ContentMode::ScaleAspectFill);
    auto centred = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, 50, 40));
    centred->setContentMode(ui::ContentMode::Center);
    auto unsized = std::make_shared<ui::ImageView>();
    auto button = std::make_shared<ui::Button>(gfx::Rect(0, 0, 60, 30));
    Outcome a, b, c, d, e;
    ui::setImageWithURL(*filled, url, {}, {}, record(a));
    ui::setImageWithURL(*centred, url, {}, {}, record(b));
    ui::setImageWithURL(*unsized, url, {}, {}, record(c));
    ui::setBackgroundImageWithURL(*button, url, ui::ControlStateNormal, {}, {}, record(d));
    ui::setImageWithURL(*button, url, ui::ControlStateNormal, {}, {}, record(e));
    // Waits on each outcome in turn; one that has already completed returns at once.
    for (const Outcome* out : {&a, &b, &c, &d, &e}) waitFor(*out);
    const struct {
        const char* what;
        gfx::Image image;
        int side;
    } cases[] = {
        {"filled 50 x 40", filled->image(), 100},
        {"centred", centred->image(), 1334},
        {"no size yet", unsized->image(), 1334},
        {"button background 60 x 30", button->backgroundImageForState(ui::ControlStateNormal), 120},
        {"button image", button->imageForState(ui::ControlStateNormal), 1334},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(k.image);
        // Both pixel sides match the worked side because the picture is square, while size() below
        // still reports 2000.
        EXPECT_EQ(k.image.pixelWidth(), k.side);
        EXPECT_EQ(k.image.pixelHeight(), k.side);
        EXPECT_DOUBLE_EQ(k.image.size().width, 2000);
        EXPECT_EQ(k.image.pixelARGB(k.side / 2, k.side / 2), 0xFFFF0000u);
    }
    // Kept in memory at those sizes only: 100², 1334² and 120², 7.2 MB, not 16 MB a view.
    EXPECT_EQ(loader->cache().memoryCost(), (100u * 100 + 1334u * 1334 + 120u * 120) * 4);
}

}  // namespace webimage_test
