#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/Context.h"
#include "platform/gfx/FixedTextMeasurer.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/PangoTextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace label_test {

using gfx::Rect;
using gfx::Size;

struct FixedMetrics : ::testing::Test {
    void SetUp() override { gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedTextMeasurer>()); }
    void TearDown() override { gfx::TextMeasurer::setCurrent(nullptr); }
};

// With the fixed measurer a character is one em wide and a line 1.2 em high (15 pt → 18 pt).
TEST_F(FixedMetrics, LabelSizeToFitFollowsLinesWidthAndUtf16Units) {
    struct Case {
        const char* name;
        const char* text;
        int lines;
        double width;  // the width sizeThatFits is given
        Size expected;
    };
    const Case cases[] = {
        {"one line", "abc", 1, 0, {45, 18}},
        {"one line ignores the width", "abcd efgh", 1, 60, {135, 18}},
        {"wraps at words", "abcd efgh", 0, 60, {60, 36}},
        {"wraps Chinese anywhere", "中文字", 0, 30, {30, 36}},
        {"line limit", "中文字测试", 2, 30, {30, 36}},
        {"emoji is two units", "a\xF0\x9F\x98\x80", 1, 0, {45, 18}},
        {"empty", "", 0, 100, {0, 0}},
    };
    for (const auto& c : cases) {
        auto label = std::make_shared<ui::Label>();
        label->setFont(gfx::Font::system(15));
        label->setNumberOfLines(c.lines);
        label->setText(c.text);
        EXPECT_EQ(label->sizeThatFits({c.width, 0}), c.expected) << c.name;
    }

    // sizeToFit wraps a multi-line label at its own width and keeps its origin.
    auto label = std::make_shared<ui::Label>(Rect(5, 6, 60, 10));
    label->setFont(gfx::Font::system(15));
    label->setNumberOfLines(0);
    label->setText("abcd efgh");
    label->sizeToFit();
    EXPECT_EQ(label->frame(), Rect(5, 6, 60, 36));
}

TEST_F(FixedMetrics, AttributedRangesAreUtf16AndLabelFontAppliesToAll) {
    // "😀" takes units 0–1; the 30-pt range covers only "b" at unit 2.
    gfx::AttributedString s("\xF0\x9F\x98\x80" "b", gfx::Font::system(15));
    s.addFont(gfx::Font::system(30), {2, 1});
    s.addColor(gfx::Color::red(), {2, 1});
    auto label = std::make_shared<ui::Label>();
    label->setAttributedText(s);
    EXPECT_EQ(label->text(), "\xF0\x9F\x98\x80" "b");
    EXPECT_EQ(label->sizeThatFits({0, 0}), (Size{60, 36}));  // 2 × 15 + 30; line of the 30-pt run
    EXPECT_EQ(label->displayedText().colorAt(2), gfx::Color::red());
    EXPECT_EQ(label->displayedText().colorAt(0), gfx::Color::black());

    label->setHighlightedTextColor(gfx::Color::blue());
    label->setHighlighted(true);
    EXPECT_EQ(label->displayedText().colorAt(2), gfx::Color::blue());

    label->setFont(gfx::Font::system(10));
    EXPECT_EQ(label->sizeThatFits({0, 0}), (Size{30, 12}));
}

TEST_F(FixedMetrics, ButtonPlacesImageAndTitleByAlignmentAndInsets) {
    struct Case {
        const char* name;
        ui::ContentHorizontalAlignment align;
        gfx::Insets content, title, image;
        Rect imageFrame, titleFrame;
    };
    using A = ui::ContentHorizontalAlignment;
    // A 100 × 40 button, a 20 × 20 image and the title "ab" at 15 pt (30 × 18).
    const Case cases[] = {
        {"centred pair", A::Center, {}, {}, {}, {25, 10, 20, 20}, {45, 11, 30, 18}},
        {"title inset moves the title half way when centred", A::Center, {}, {0, 10, 0, 0}, {}, {25, 10, 20, 20},
         {50, 11, 30, 18}},
        {"left with content inset", A::Left, {0, 12, 0, 0}, {}, {}, {12, 10, 20, 20}, {32, 11, 30, 18}},
        {"right", A::Right, {}, {}, {}, {50, 10, 20, 20}, {70, 11, 30, 18}},
        {"image inset", A::Left, {}, {}, {4, 6, 0, 0}, {6, 12, 20, 20}, {20, 11, 30, 18}},
    };
    for (const auto& c : cases) {
        auto button = std::make_shared<ui::Button>(Rect(0, 0, 100, 40));
        button->setImage(gfx::Image::filled(20, 20, gfx::Color::red()), ui::ControlStateNormal);
        button->setTitle("ab", ui::ControlStateNormal);
        button->setContentHorizontalAlignment(c.align);
        button->setContentEdgeInsets(c.content);
        button->setTitleEdgeInsets(c.title);
        button->setImageEdgeInsets(c.image);
        button->layoutIfNeeded();
        EXPECT_EQ(button->imageView()->frame(), c.imageFrame) << c.name;
        EXPECT_EQ(button->titleLabel()->frame(), c.titleFrame) << c.name;
    }
    // A new title font reaches the layout on the next pass.
    auto button = std::make_shared<ui::Button>(Rect(0, 0, 100, 40));
    button->setTitle("ab", ui::ControlStateNormal);
    button->layoutIfNeeded();
    button->titleLabel()->setFont(gfx::Font::system(10));
    button->layoutIfNeeded();
    EXPECT_EQ(button->titleLabel()->frame(), Rect(40, 14, 20, 12));
    EXPECT_EQ(button->sizeThatFits({}), (Size{20, 12}));
}

TEST(ButtonStates, ContentFallsBackToSelectedThenNormal) {
    auto button = std::make_shared<ui::Button>();
    button->setTitle("normal", ui::ControlStateNormal);
    button->setTitle("selected", ui::ControlStateSelected);
    button->setTitleColor(gfx::Color::red(), ui::ControlStateNormal);
    button->setTitleColor(gfx::Color::blue(), ui::ControlStateHighlighted);
    struct Case {
        bool selected, highlighted, enabled;
        const char* title;
        gfx::Color color;
    };
    const Case cases[] = {
        {false, false, true, "normal", gfx::Color::red()},
        {true, false, true, "selected", gfx::Color::red()},
        {true, true, true, "selected", gfx::Color::red()},
        {false, true, true, "normal", gfx::Color::blue()},
        {false, false, false, "normal", gfx::Color::red()},
    };
    for (const auto& c : cases) {
        button->setEnabled(c.enabled);
        button->setSelected(c.selected);
        button->setHighlighted(c.highlighted);
        EXPECT_EQ(button->currentTitle().value_or(""), c.title);
        EXPECT_EQ(button->titleLabel()->text(), c.title);
        EXPECT_EQ(button->titleLabel()->textColor(), c.color) << c.title;
    }
    // Removing the selected title falls back to the normal one.
    button->setSelected(true);
    button->setHighlighted(false);
    button->setTitle(std::nullopt, ui::ControlStateSelected);
    EXPECT_EQ(button->titleLabel()->text(), "normal");
}

TEST(ButtonStates, HighlightDarkensTheImageUnlessTurnedOffOrGivenOne) {
    auto button = std::make_shared<ui::Button>(Rect(0, 0, 40, 40));
    const gfx::Image white = gfx::Image::filled(10, 10, gfx::Color::white());
    button->setImage(white, ui::ControlStateNormal);
    button->setHighlighted(true);
    EXPECT_LT(button->imageView()->image().colorAt(5, 5).r, 0.8f);
    button->setAdjustsImageWhenHighlighted(false);
    EXPECT_TRUE(button->imageView()->image().sameBitmap(white));
    button->setAdjustsImageWhenHighlighted(true);
    const gfx::Image green = gfx::Image::filled(10, 10, gfx::Color::green());
    button->setImage(green, ui::ControlStateHighlighted);
    EXPECT_TRUE(button->imageView()->image().sameBitmap(green));
}

TEST(ImageViews, ContentModesPlaceThePicture) {
    struct Case {
        ui::ContentMode mode;
        Rect expected;
    };
    // A 40 × 20 picture in 100 × 100 bounds.
    const Case cases[] = {
        {ui::ContentMode::ScaleToFill, {0, 0, 100, 100}},  {ui::ContentMode::ScaleAspectFit, {0, 25, 100, 50}},
        {ui::ContentMode::ScaleAspectFill, {-50, 0, 200, 100}}, {ui::ContentMode::Center, {30, 40, 40, 20}},
        {ui::ContentMode::TopLeft, {0, 0, 40, 20}},          {ui::ContentMode::BottomRight, {60, 80, 40, 20}},
        {ui::ContentMode::Top, {30, 0, 40, 20}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::ImageView::imageRect({40, 20}, Rect(0, 0, 100, 100), c.mode), c.expected)
            << static_cast<int>(c.mode);
    }
    // Aspect fill spills over unless clipped.
    auto host = std::make_shared<ui::View>(Rect(0, 0, 100, 100));
    host->setBackgroundColor(gfx::Color::white());
    auto view = std::make_shared<ui::ImageView>(Rect(25, 25, 50, 50));
    view->setImage(gfx::Image::filled(40, 20, gfx::Color::red()));
    view->setContentMode(ui::ContentMode::ScaleAspectFill);
    host->addSubview(view);
    EXPECT_EQ(ui::renderView(*host, 1, true).pixelARGB(10, 50), 0xFFFF0000u);
    view->setClipsToBounds(true);
    EXPECT_EQ(ui::renderView(*host, 1, true).pixelARGB(10, 50), 0xFFFFFFFFu);
    EXPECT_EQ(ui::renderView(*host, 1, true).pixelARGB(50, 50), 0xFFFF0000u);
    // The highlighted picture shows while highlighted.
    view->setHighlightedImage(gfx::Image::filled(4, 4, gfx::Color::blue()));
    view->setHighlighted(true);
    EXPECT_EQ(ui::renderView(*host, 1, true).pixelARGB(50, 50), 0xFF0000FFu);
}

TEST(TextWithRealFonts, ChineseMeasuresNonZero) {
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>());
    auto label = std::make_shared<ui::Label>();
    label->setFont(gfx::Font::system(17));
    label->setText("中文测试");
    const Size s = label->sizeThatFits({0, 0});
    EXPECT_GT(s.width, 4 * 17 * 0.8);
    EXPECT_GT(s.height, 17);
    gfx::TextMeasurer::setCurrent(nullptr);
}

// A row's label and height rules over a 1 MiB text take in only the start that laying it out
// reads (its first 10,000 units): counted in bytes taken into attributed strings, with the sizes
// the whole text gives. The label keeps the whole text (one pass when it is set).
TEST(TextWithRealFonts, ALongTextCostsARowWhatItsLaidOutStartDoes) {
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>());
    std::string huge;
    while (huge.size() < (1u << 20)) huge += "漫画社区今日四格 ";
    const gfx::Font font = gfx::Font::system(15);
    auto measurer = gfx::TextMeasurer::current();
    const auto taken = gfx::AttributedString::bytesTaken();
    auto label = std::make_shared<ui::Label>(Rect(0, 0, 335, 300));
    label->setFont(font);
    label->setNumberOfLines(0);
    label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    label->setText(huge);
    const Size fits = label->sizeThatFits({335, 0});
    const Rect shown = label->textRectForBounds(label->bounds(), 0);
    const Size rowHeight = measurer->boundingSize(huge, font, 335, 0, gfx::LineBreakMode::WordWrap);
    const Size oneLine = measurer->singleLineSize(huge, font);
    EXPECT_LE(gfx::AttributedString::bytesTaken() - taken, huge.size() + 200000);
    EXPECT_EQ(label->text().size(), huge.size());

    gfx::AttributedString whole(huge, font);
    gfx::ParagraphStyle wrap;
    wrap.lineBreakMode = gfx::LineBreakMode::WordWrap;
    whole.setParagraphStyle(wrap);
    const gfx::TextMetrics m = measurer->measure(whole, {335, 0});
    EXPECT_TRUE(m.truncated) << "past the laid-out units: \"…\"";
    EXPECT_EQ(fits, Size(std::ceil(m.size.width - 1e-9), std::ceil(m.size.height - 1e-9)));
    EXPECT_EQ(rowHeight, m.size);
    EXPECT_DOUBLE_EQ(shown.height(), 300);
    EXPECT_EQ(oneLine, measurer->measure(gfx::AttributedString(huge, font), {}).size);
    gfx::TextMeasurer::setCurrent(nullptr);
}

// A label sized to fit a whole 1 MiB word lays out the part of it within the caps for its
// sizing, and for a frame of a screen only what the screen shows: a one-line label (as wide as
// its line) the start of its line that reaches the screen's edge, a multi-line one its lines
// down to the screen's bottom (its text rectangle answered by its sizing). The one line shows
// what a label given the word's first hundred letters shows.
TEST(TextWithRealFonts, ALabelSizedToFitAHugeWordLaysOutWhatTheScreenShows) {
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>());
    std::string word;
    while (word.size() < (1u << 20)) word += "abcdefghij";
    struct Laid {
        std::uint64_t sizing = 0, drawing = 0;
    };
    auto frameOf = [](const std::string& text, int lines, Laid* laid) {
        auto screen = std::make_shared<ui::View>(Rect(0, 0, 375, 667));
        screen->setBackgroundColor(gfx::Color::white());
        auto label = std::make_shared<ui::Label>(Rect(10, 100, 0, 0));
        label->setFont(gfx::Font::system(15));
        label->setNumberOfLines(lines);
        label->setText(text);
        screen->addSubview(label);
        auto before = gfx::TextMeasurer::laidOutBytes();
        const Size fits = label->sizeThatFits({345, 0});
        label->setFrame({10, 100, fits.width, fits.height});
        if (laid) laid->sizing = gfx::TextMeasurer::laidOutBytes() - before;
        EXPECT_GT(std::max(fits.width, fits.height), 667) << "past the screen";
        before = gfx::TextMeasurer::laidOutBytes();
        gfx::Image picture = ui::renderView(*screen, 2);
        if (laid) laid->drawing = gfx::TextMeasurer::laidOutBytes() - before;
        return picture;
    };
    struct Case {
        const char* name;
        int lines;
        std::uint64_t sizing, drawing;  // at most, laid out
    } cases[] = {
        // The caps' part: 10,000 letters once.
        {"one line", 1, 10100, 1024},
        // Its lines found in windows, then laid out.
        {"any number of lines", 0, 30000, 12000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Laid laid;
        const gfx::Image huge = frameOf(word, c.lines, &laid);
        EXPECT_LE(laid.sizing, c.sizing);
        EXPECT_LE(laid.drawing, c.drawing);
        // Letters from the label's first line down to the screen's bottom.
        auto inkedRows = [&huge](int fromY, int toY) {
            int count = 0;
            for (int y = fromY; y < toY; ++y) {
                for (int x = 0; x < huge.pixelWidth(); ++x) count += huge.pixelARGB(x, y) != 0xFFFFFFFFu;
            }
            return count;
        };
        EXPECT_GT(inkedRows(200, 240), 1000) << "the first line";
        EXPECT_EQ(inkedRows(1290, 1334) > 1000, c.lines != 1) << "lines down to the screen's bottom";
        if (c.lines != 1) continue;
        // One line: the very picture of a label of the word's first 100 letters.
        const gfx::Image start = frameOf(word.substr(0, 100), c.lines, nullptr);
        ASSERT_EQ(huge.pixelWidth(), start.pixelWidth());
        int differing = 0;
        for (int y = 0; y < huge.pixelHeight(); ++y) {
            for (int x = 0; x < huge.pixelWidth(); ++x) differing += huge.pixelARGB(x, y) != start.pixelARGB(x, y);
        }
        EXPECT_EQ(differing, 0) << "the screen shows the word's start either way";
    }
    gfx::TextMeasurer::setCurrent(nullptr);
}

// A label given the width of its one long line by its screen (a name measured on one line, a
// title centred over the screen) is placed by that measure and draws its line unwrapped: placing
// lays out nothing more, and a frame no more than the caps' part once (of a label inside the
// screen, the start of its line that reaches the screen's edge), where breaking the line into
// windows laid it out three times over. The picture is the one drawing the label's text in its
// text rectangle gives.
TEST(TextWithRealFonts, ALabelAsWideAsItsLineIsPlacedByItsMeasureAndDrawnUnwrapped) {
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::PangoTextMeasurer>());
    std::string word;
    while (word.size() < (1u << 20)) word += "abcdefghij";
    const gfx::Font font = gfx::Font::system(15);
    const Size line = gfx::TextMeasurer::current()->singleLineSize(word, font);  // the screen's rule
    struct Case {
        const char* name;
        double x;
        std::uint64_t drawing;  // at most, laid out
    } cases[] = {
        {"from the screen's left", 10, 1024},
        {"centred over the screen", (375 - line.width) / 2, 10100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = std::make_shared<ui::View>(Rect(0, 0, 375, 667));
        screen->setBackgroundColor(gfx::Color::white());
        auto label = std::make_shared<ui::Label>(Rect(c.x, 100, line.width, 20));
        label->setFont(font);
        label->setText(word);
        screen->addSubview(label);
        auto before = gfx::TextMeasurer::laidOutBytes();
        const Rect placed = label->textRectForBounds(label->bounds(), 1);
        EXPECT_EQ(gfx::TextMeasurer::laidOutBytes(), before) << "placed by the screen's measure";
        before = gfx::TextMeasurer::laidOutBytes();
        const gfx::Image frame = ui::renderView(*screen, 2);
        EXPECT_LE(gfx::TextMeasurer::laidOutBytes() - before, c.drawing);

        auto context = gfx::Context::create({375, 667}, 2);
        context->setFillColor(gfx::Color::white());
        context->fillRect(Rect(0, 0, 375, 667));
        context->drawText(gfx::laidOutPart(label->displayedText()), placed.offsetBy(c.x, 100), 1);
        const gfx::Image expected = context->makeImage();
        ASSERT_EQ(frame.pixelWidth(), expected.pixelWidth());
        int differing = 0, inked = 0;
        for (int y = 0; y < frame.pixelHeight(); ++y) {
            for (int x = 0; x < frame.pixelWidth(); ++x) {
                differing += frame.pixelARGB(x, y) != expected.pixelARGB(x, y);
                inked += frame.pixelARGB(x, y) != 0xFFFFFFFFu;
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(inked, 1000) << "letters across the screen";
    }
    gfx::TextMeasurer::setCurrent(nullptr);
}

// A cell filled again with the text its label shows (a table reloading its rows) changes
// nothing: the label's laid-out part is not made again, and a broken text is still repaired.
TEST(TextWithRealFonts, TheSameTextSetAgainCostsTheLabelNothing) {
    std::string huge;
    while (huge.size() < (1u << 20)) huge += "漫画社区今日四格 ";
    auto label = std::make_shared<ui::Label>(Rect(0, 0, 335, 30));
    label->setText(huge);
    const Size fits = label->sizeThatFits({335, 0});
    const auto taken = gfx::AttributedString::bytesTaken();
    for (int fill = 0; fill < 3; ++fill) {
        label->setText(huge);
        EXPECT_EQ(label->sizeThatFits({335, 0}), fits);
    }
    EXPECT_EQ(gfx::AttributedString::bytesTaken(), taken);
    EXPECT_EQ(label->text(), huge);
    label->setText("a\xff" + huge.substr(0, 6));
    EXPECT_EQ(label->text(), "a\xEF\xBF\xBD" + huge.substr(0, 6));
    EXPECT_NE(label->sizeThatFits({335, 0}), fits) << "a new text is laid out anew";
}

// The bounding box of the pixels that are not the white background.
Rect labelTestInkBox(const gfx::Image& img) {
    int minX = img.pixelWidth(), minY = img.pixelHeight(), maxX = -1, maxY = -1;
    for (int y = 0; y < img.pixelHeight(); ++y) {
        for (int x = 0; x < img.pixelWidth(); ++x) {
            if (img.pixelARGB(x, y) == 0xFFFFFFFFu) continue;
            minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0) return {};
    return Rect(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

TEST(ControlRendering, LabelAndButtonDrawInsideTheirFrames) {
    auto root = std::make_shared<ui::View>(Rect(0, 0, 200, 100));
    root->setBackgroundColor(gfx::Color::white());
    auto label = std::make_shared<ui::Label>(Rect(10, 10, 100, 30));
    label->setFont(gfx::Font::boldSystem(20));
    label->setText("HHH 中");
    root->addSubview(label);
    gfx::Image img = ui::renderView(*root, 1, true);
    Rect ink = labelTestInkBox(img);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(Rect(10, 10, 100, 30).contains(ink)) << ink.description();
    EXPECT_LT(ink.x(), 14);         // left aligned
    EXPECT_GT(ink.width(), 40);     // four glyphs and a space
    EXPECT_NEAR(ink.midY(), 25, 4);  // centred vertically

    label->setTextAlignment(gfx::TextAlignment::Right);
    ink = labelTestInkBox(ui::renderView(*root, 1, true));
    EXPECT_GT(ink.maxX(), 104);
    label->removeFromSuperview();

    auto button = std::make_shared<ui::Button>(Rect(120, 40, 60, 40));
    button->setBackgroundImage(gfx::Image::filled(1, 1, gfx::Color::green()), ui::ControlStateNormal);
    button->setTitle("OK", ui::ControlStateNormal);
    button->setTitleColor(gfx::Color::blue(), ui::ControlStateNormal);
    root->addSubview(button);
    img = ui::renderView(*root, 1, true);
    EXPECT_EQ(labelTestInkBox(img), Rect(120, 40, 60, 40));
    EXPECT_EQ(img.pixelARGB(121, 41), 0xFF00FF00u);  // background picture
    int blue = 0;
    for (int y = 40; y < 80; ++y) {
        for (int x = 120; x < 180; ++x) {
            const gfx::Color c = img.colorAt(x, y);
            if (c.b > 0.5f && c.g < 0.5f) ++blue;
        }
    }
    EXPECT_GT(blue, 10);  // the title's ink
}

}  // namespace label_test
