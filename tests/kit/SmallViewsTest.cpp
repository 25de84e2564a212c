/*
 * Checks small kit views against the main run loop that the window fixture advances. GifView is
 * fed GIFs that smallViewsGif builds in memory, and shownFrame reads back which one is on screen
 * by mapping a sampled pixel to its palette index. Other cases drive AnimationUtil's pulse and
 * SmallPageControl's dot sizes. Timing checks rely on advance moving time forward, so expected
 * frames and transforms are listed per tick rather than waited for.
 */
#include <gif_lib.h>

#include "KitTestSupport.h"
#include "kit/AnimationUtil.h"
#include "kit/GifView.h"
#include "kit/SmallPageControl.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Gif.h"

namespace small_views_test {

using Bytes = std::vector<std::uint8_t>;

// Palette index i is the colour of every pixel of frame i, and shownFrame compares against these
// same entries, so changing a colour here changes both sides of the check.
const GifColorType kSmallViewsPalette[4] = {{255, 0, 0}, {0, 160, 0}, {0, 0, 255}, {250, 200, 0}};

// A 4 × 4 GIF whose frame i is filled with palette colour i (each frame claims 1 s).
Bytes smallViewsGif(int frames) {
    // giflib's write callback below appends each chunk to this vector through UserData, so the
    // whole file ends up in memory.
    Bytes out;
    int err = 0;
    GifFileType* gif = EGifOpen(&out,
                                [](GifFileType* f, const GifByteType* b, int n) {
                                    auto* v = static_cast<Bytes*>(f->UserData);
                                    v->insert(v->end(), b, b + n);
                                    return n;
                                },
                                &err);
    // If the encoder cannot open, the caller gets empty bytes, which the view treats as no picture
    // (see DataThatIsNoPictureShowsNothing).
    if (!gif) return {};
    ColorMapObject* map = GifMakeMapObject(4, kSmallViewsPalette);
    // Marks the output as GIF89a, the version that carries the graphics control extension written
    // before every frame.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, 4, 4, 2, 0, map);
    for (int i = 0; i < frames; ++i) {
        // Delay 100 is in hundredths of a second, so each frame claims 1 s. The playback test
        // still expects 0.2 s steps, so the view must pace frames by its own interval rather than
        // by this delay.
        GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, 100, NO_TRANSPARENT_COLOR};
        GifByteType ext[4];
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(EGifGCBToExtension(&gcb, ext)), ext);
        EGifPutImageDesc(gif, 0, 0, 4, 4, false, nullptr);
        for (int row = 0; row < 4; ++row) {
            // All 16 pixels take index i % 4, so a fifth frame would repeat frame 0's colour;
            // every case here stays at 4 frames or fewer.
            GifPixelType line[4] = {static_cast<GifPixelType>(i % 4), static_cast<GifPixelType>(i % 4),
                                    static_cast<GifPixelType>(i % 4), static_cast<GifPixelType>(i % 4)};
            EGifPutLine(gif, line, 4);
        }
    }
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    return out;
}

// Which frame (palette colour) the view shows, or -1 for nothing.
int shownFrame(const GifView& view) {
    const gfx::Image& contents = view.layer()->contents();
    if (!contents) return -1;
    // Every pixel of a frame has the same colour, so one sample at (1, 1) identifies the frame. A
    // colour outside the palette gives -2, which is kept distinct from -1 for no image.
    const gfx::Color c = contents.colorAt(1, 1);
    for (int i = 0; i < 4; ++i) {
        if (c == gfx::Color::fromRGB255(kSmallViewsPalette[i].Red, kSmallViewsPalette[i].Green,
                                        kSmallViewsPalette[i].Blue)) {
            return i;
        }
    }
    return -2;
}

struct SmallViews : kit_test::WindowFixture {};

TEST_F(SmallViews, TheGifPlaysEveryFrameForAFifthOfASecondStartingAtTheSecond) {
    struct Case {
        int frames;
        // With 3 frames the view starts on index 1 and then wraps 2, 0, 1. With 1 frame the second
        // frame wraps to index 0, so 0 is shown throughout.
        std::vector<int> shown;  // at creation, then after each 0.2 s tick
    } cases[] = {
        {3, {1, 2, 0, 1, 2, 0}},
        {4, {1, 2, 3, 0, 1}},
        {1, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Bytes data = smallViewsGif(c.frames);
        auto view = std::make_shared<GifView>(gfx::Rect(10, 10, 40, 40), data);
        window->addSubview(view);
        EXPECT_EQ(view->count(), static_cast<uint64_t>(c.frames));
        std::vector<int> shown{shownFrame(*view)};
        for (size_t i = 1; i < c.shown.size(); ++i) {
            // Each step moves time by exactly one frame interval, so every sample should land on
            // the next frame.
            advance(GifView::kFrameInterval);
            shown.push_back(shownFrame(*view));
        }
        EXPECT_EQ(shown, c.shown) << c.frames << " frames";
        // Removing the view before the next case stops its timer, so it cannot keep running while
        // later cases advance time.
        view->removeFromSuperview();
    }
}

TEST_F(SmallViews, DataThatIsNoPictureShowsNothing) {
    const std::string noPicture = "GIF89a but not really";
    // The inputs are text that begins like a GIF header, no bytes, a valid screen with zero
    // frames, and a truncated PNG signature. Each must give zero frames and no image at all (-1,
    // not -2).
    const std::vector<Bytes> inputs = {
        Bytes(noPicture.begin(), noPicture.end()),
        Bytes{},
        smallViewsGif(0),  // a screen without frames
        Bytes{0x89, 'P', 'N', 'G'},
    };
    for (const auto& data : inputs) {
        auto view = std::make_shared<GifView>(gfx::Rect(0, 0, 40, 40), data);
        window->addSubview(view);
        advance(1);
        EXPECT_EQ(view->count(), 0u);
        EXPECT_EQ(shownFrame(*view), -1);
        view->removeFromSuperview();
    }
}

TEST_F(SmallViews, TheGifStopsWhenRemovedOrFreed) {
    // Captures log output so the end of the test can check that both removal and deallocation were
    // logged.
    base::LogCapture log;
    auto view = std::make_shared<GifView>(gfx::Rect(0, 0, 40, 40), smallViewsGif(3));
    window->addSubview(view);
    view->removeFromSuperview();
    // Removal alone stops the timer. Advancing 1 s afterwards leaves the first shown frame, index
    // 1, in place.
    EXPECT_FALSE(view->timer());
    advance(1);
    EXPECT_EQ(shownFrame(*view), 1) << "stopped for good";
    // Adding the view back does not restart playback: once stopped, it stays on frame 1.
    window->addSubview(view);
    advance(1);
    EXPECT_EQ(shownFrame(*view), 1);

    // Removed through a plain view pointer, or freed while still in its superview.
    std::shared_ptr<ui::View> plain = std::make_shared<GifView>(gfx::Rect(0, 0, 40, 40), smallViewsGif(3));
    // The view is held as a ui::View, so playback must stop through the base class's
    // removeFromSuperview, not through a GifView-only call.
    window->addSubview(plain);
    plain->removeFromSuperview();
    EXPECT_FALSE(std::static_pointer_cast<GifView>(plain)->timer());
    view.reset();
    plain.reset();
    // This view is freed right after creation without ever being added. The live-timer count below
    // requires that no timer outlives any of the three views.
    auto freed = std::make_shared<GifView>(gfx::Rect(0, 0, 40, 40), smallViewsGif(3));
    freed.reset();
    advance(1);
    EXPECT_EQ(base::RunLoop::main().liveTimers(), 0u);
    EXPECT_TRUE(log.contains("removeFromSuperview"));
    EXPECT_TRUE(log.contains("dealloc"));
}

TEST_F(SmallViews, TheRecruitingPictureShipsAsAnAnimatedGif) {
    // The bundled asset must decode as an animation with more than one frame and stay within 64
    // KiB.
    const auto data = base::Paths::bundleData("zhaomu.gif");
    ASSERT_TRUE(data);
    const auto gif = gfx::GifAnimation::decode(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data->data()), data->size()));
    ASSERT_TRUE(gif);
    EXPECT_GT(gif->frameCount(), 1);
    EXPECT_LE(data->size(), 64u * 1024) << "small";
}

TEST_F(SmallViews, ASecondPulseStartsAgainAndTheFirstStopsForGood) {
    auto check = std::make_shared<ui::View>(gfx::Rect(100, 100, 30, 30));
    window->addSubview(check);
    using T = gfx::AffineTransform;
    // The first pulse applies a 1.2 scale at once, before any time passes.
    AnimationUtil::twinkleLikeAnimation(check);
    EXPECT_EQ(check->transform(), T::makeScale(1.2, 1.2));
    advance(0.1);
    // Pulse 2 at 0.1: from the identity again.
    AnimationUtil::twinkleLikeAnimation(check);
    struct At {
        double time;
        T transform;
    } timeline[] = {
        {0.25, T::makeScale(1.2, 1.2)},  // pulse 1 would have shrunk at 0.2: it never does
        {0.31, T::makeScale(0.9, 0.9)},  // pulse 2's second step from 0.3
        {0.46, T()},                     // and back to the identity from 0.45
        {1.0, T()},
    };
    // Holds the time of the last advance, so each step moves only by the gap to the next sample:
    // 0.15, 0.06, 0.15 and 0.54 s.
    double now = 0.1;
    for (const auto& at : timeline) {
        advance(at.time - now);
        now = at.time;
        EXPECT_EQ(check->transform(), at.transform) << at.time;
    }
}

TEST_F(SmallViews, SmallPageControlDotsAreFiveByFiveAfterAPageChange) {
    auto control = std::make_shared<SmallPageControl>(gfx::Rect(0, 0, 100, 20));
    control->setUserInteractionEnabled(false);
    control->setNumberOfPages(3);
    // Before any page change the dots keep a 7 × 7 size; setCurrentPage is what resizes them to 5
    // × 5.
    EXPECT_EQ(control->subviews().front()->frame().size, (gfx::Size{7, 7})) << "the platform's dots until then";
    control->setCurrentPage(1);
    for (const auto& dot : control->subviews()) EXPECT_EQ(dot->frame().size, (gfx::Size{5, 5}));
    // Changing the page count afterwards keeps the 5 × 5 size and leaves the current page at 1.
    control->setNumberOfPages(4);
    for (const auto& dot : control->subviews()) EXPECT_EQ(dot->frame().size, (gfx::Size{5, 5}));
    EXPECT_EQ(control->currentPage(), 1);
}

}  // namespace small_views_test
