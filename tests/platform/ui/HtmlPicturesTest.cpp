#include <gtest/gtest.h>

#include <memory>
#include <string>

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

}  // namespace html_pictures_test
