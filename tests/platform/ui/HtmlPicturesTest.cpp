#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/Context.h"
#include "platform/gfx/FixedTextMeasurer.h"
#include "platform/gfx/Image.h"
#include "platform/ui/HtmlDocument.h"

namespace html_pictures_test {

using ui::HtmlDocument;

constexpr const char* kPage = "http://127.0.0.1/p.html";

struct HtmlPicturesTest : ::testing::Test {
    void SetUp() override { gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedTextMeasurer>()); }
    void TearDown() override { gfx::TextMeasurer::setCurrent(nullptr); }
    static std::unique_ptr<HtmlDocument> page(const std::string& body, const ui::HtmlLimits& limits = {}) {
        std::string error;
        auto doc = HtmlDocument::parse("<body style=\"margin:0\">" + body, kPage, &error, limits);
        EXPECT_TRUE(doc) << error;
        if (doc) {
            doc->layout(375, 667);
            doc->takePictureRequests();
        }
        return doc;
    }
    static std::string url(const std::string& name) { return std::string("http://127.0.0.1/") + name; }
    static bool near(std::uint32_t a, std::uint32_t b) {
        for (int shift = 0; shift < 32; shift += 8) {
            if (std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)) > 3) return false;
        }
        return true;
    }
    static std::string repeat(const std::string& piece, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += piece;
        return out;
    }
    static bool red(const gfx::Image& image, int x, int y) {
        return image.pixelARGB(x, y) == gfx::Image::filled(1, 1, gfx::Color::red()).pixelARGB(0, 0);
    }
};

// A picture is kept at the device pixels it is shown at (points × the screen's 2): its declared
// size (one side: the other by its proportions), the larger of two uses, or — with no size, or
// as a background — its natural size within the view's 375 points. Never larger than it came,
// and laid out at its natural size whatever is kept.
TEST_F(HtmlPicturesTest, PicturesAreKeptAtTheSizeTheyAreShownAndLaidOutAtTheirOwn) {
    auto doc = page("<img src=a.png width=100 height=50><img src=b.png><img src=c.png style=\"width:50px\">"
                    "<img src=d.png width=300 height=300><div style=\"background:url(e.png);height:10px\"></div>"
                    "<img src=f.png width=40 height=40><img src=f.png width=80 height=20>");
    struct Case {
        const char* name;
        int width, height;  // the picture as it came
        int keptWidth, keptHeight;
    };
    const Case cases[] = {
        {"a.png", 1000, 500, 200, 100}, {"b.png", 1500, 300, 750, 150}, {"c.png", 1000, 1000, 100, 100},
        {"d.png", 10, 10, 10, 10},      {"e.png", 2000, 100, 750, 38},  {"f.png", 400, 400, 160, 160},
    };
    size_t bytes = 0;
    for (const auto& c : cases) {
        doc->setPicture(url(c.name), gfx::Image::filled(c.width, c.height, gfx::Color::red()));
        const gfx::Image kept = doc->keptPicture(url(c.name));
        EXPECT_EQ(kept.pixelWidth(), c.keptWidth) << c.name;
        EXPECT_EQ(kept.pixelHeight(), c.keptHeight) << c.name;
        bytes += size_t(c.keptWidth) * c.keptHeight * 4;
    }
    EXPECT_EQ(doc->pictureBytes(), bytes);
    // b.png lies 1500 wide in the page, as it came.
    EXPECT_EQ(doc->layout(375, 667).width, 1500);
    auto context = gfx::Context::create(gfx::Size(375, 100), 1.0, true);
    context->setFillColor(gfx::Color::white());
    context->fillRect(gfx::Rect(0, 0, 375, 100));
    doc->draw(*context, gfx::Rect(0, 0, 375, 100));
    EXPECT_TRUE(red(context->makeImage(), 50, 25));  // a.png, drawn from its kept copy
}

// What the page keeps counts against its picture memory; past it a picture takes its place in
// the layout as an empty box.
TEST_F(HtmlPicturesTest, PicturesPastThePageMemoryShowAsEmptyBoxes) {
    // Each 100 × 100 picture is kept as it came (shown at 200 × 200 device pixels): 40,000 bytes.
    auto doc = page("<img src=a.png style=\"display:block\"><img src=b.png style=\"display:block\">"
                    "<img src=c.png style=\"display:block\">",
                    ui::HtmlLimits{.maxPictureBytes = 80000});
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        doc->setPicture(url(name), gfx::Image::filled(100, 100, gfx::Color::red()));
    }
    EXPECT_TRUE(doc->hasPicture(url("b.png")));
    EXPECT_FALSE(doc->hasPicture(url("c.png")));
    EXPECT_TRUE(doc->pictureMemoryFull());
    EXPECT_EQ(doc->pictureBytes(), 80000u);
    EXPECT_EQ(doc->layout(375, 667).height, 300);
    auto context = gfx::Context::create(gfx::Size(375, 300), 1.0, true);
    context->setFillColor(gfx::Color::white());
    context->fillRect(gfx::Rect(0, 0, 375, 300));
    doc->draw(*context, gfx::Rect(0, 0, 375, 300));
    const gfx::Image drawn = context->makeImage();
    EXPECT_TRUE(red(drawn, 50, 150));
    EXPECT_FALSE(red(drawn, 50, 250));
}

// Once its copy is made, the page holds nothing of the full picture.
TEST_F(HtmlPicturesTest, TheFullPictureIsLetGoOnceItsCopyIsKept) {
    auto doc = page("<img src=a.png width=20 height=20>");
    std::weak_ptr<const gfx::Bitmap> full;
    {
        const gfx::Image image = gfx::Image::filled(1000, 1000, gfx::Color::red());
        full = image.bitmap();
        doc->setPicture(url("a.png"), image);
    }
    EXPECT_TRUE(full.expired());
    EXPECT_EQ(doc->keptPicture(url("a.png")).pixelWidth(), 40);
}

// A repeated background is one fill of a pattern, drawn where its box meets the area drawn:
// its cost follows what shows, not the number of tiles a page asks for (a tile as small as a
// point, a box 60,000 points square). The repeats keep their places: from the position given,
// along x, y, both or neither, within the box.
TEST_F(HtmlPicturesTest, RepeatedBackgroundsAreOneFillOfWhatShows) {
    // 8 × 8 pixels at 2 a point (4 × 4 points, kept as they came): the top-left quarter red.
    auto quarter = gfx::Bitmap::create(8, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) quarter->row(y)[x] = x < 4 && y < 4 ? 0xFFFF0000u : 0xFFFFFFFFu;
    }
    const gfx::Image corner(std::move(quarter), 2.0);
    auto fine = gfx::Bitmap::create(100, 100);  // a check of single red and white pixels
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) fine->row(y)[x] = (x + y) % 2 ? 0xFFFF0000u : 0xFFFFFFFFu;
    }
    const gfx::Image checks(std::move(fine));
    const std::string box = "<div style=\"height:100px;background-color:#0000ff;background-image:url(c.png);";
    struct Case {
        const char* name;
        std::string body;
        gfx::Image picture;
        gfx::Rect area;                                       // page points drawn
        std::vector<std::pair<gfx::Point, std::uint32_t>> pixels;  // page points, colours
    };
    constexpr std::uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;
    const Case cases[] = {
        {"repeated both ways from its position", box + "background-position:10px 20px\"></div>", corner,
         gfx::Rect(0, 0, 375, 100),
         {{{10.2, 20.2}, kRed}, {{2.2, 0.2}, kRed}, {{370.2, 96.2}, kRed}, {{12.2, 20.2}, kWhite}, {{10.2, 22.2}, kWhite}}},
        {"along x", box + "background-position:10px 20px;background-repeat:repeat-x\"></div>", corner,
         gfx::Rect(0, 0, 375, 100), {{{2.2, 20.2}, kRed}, {{370.2, 20.2}, kRed}, {{10.2, 24.2}, kBlue}, {{10.2, 19.2}, kBlue}}},
        {"along y", box + "background-position:10px 20px;background-repeat:repeat-y\"></div>", corner,
         gfx::Rect(0, 0, 375, 100), {{{10.2, 0.2}, kRed}, {{10.2, 96.2}, kRed}, {{14.2, 20.2}, kBlue}, {{9.2, 20.2}, kBlue}}},
        {"once", box + "background-position:10px 20px;background-repeat:no-repeat\"></div>", corner,
         gfx::Rect(0, 0, 375, 100), {{{10.2, 20.2}, kRed}, {{14.2, 20.2}, kBlue}, {{10.2, 24.2}, kBlue}, {{2.2, 20.2}, kBlue}}},
        // A 100 × 100 picture at one point a tile (two pixels): each pixel the mean of a quarter.
        {"a picture at one point a tile",
         "<div style=\"height:2000px;background:url(c.png);background-size:1px 1px\"></div>", checks, gfx::Rect(0, 0, 375, 667), {{{100.2, 300.2}, 0xFFFF8080u}, {{374.7, 666.7}, 0xFFFF8080u}}},
        // Boxes far larger than the screen, drawn far down the first: the area alone.
        {"huge boxes", repeat("<div style=\"width:60000px;height:60000px;background:url(c.png)\"></div>", 20), corner,
         gfx::Rect(0, 40000, 375, 667), {{{0.2, 40000.2}, kRed}, {{2.2, 40000.2}, kWhite}, {{0.2, 40002.2}, kWhite}}},
    };
    for (const auto& c : cases) {
        auto doc = page(c.body);
        ASSERT_TRUE(doc) << c.name;
        doc->setPicture(url("c.png"), c.picture);
        doc->layout(375, 667);
        auto context = gfx::Context::create(c.area.size, 2.0, true);
        context->translateBy(-c.area.minX(), -c.area.minY());
        const std::uint64_t before = gfx::Context::picturesPainted();
        doc->draw(*context, c.area);
        EXPECT_EQ(gfx::Context::picturesPainted() - before, 1u) << c.name;
        const gfx::Image drawn = context->makeImage();
        for (const auto& [at, colour] : c.pixels) {
            const std::uint32_t pixel = drawn.pixelARGB(static_cast<int>((at.x - c.area.minX()) * 2),
                                                        static_cast<int>((at.y - c.area.minY()) * 2));
            EXPECT_TRUE(near(pixel, colour)) << c.name << " at " << at.x << ", " << at.y << ": " << std::hex << pixel;
        }
    }
}

}  // namespace html_pictures_test
