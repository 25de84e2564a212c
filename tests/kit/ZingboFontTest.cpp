/*
 * Checks getFont, getFontSmall and getFontMiddle: which types map to the shipped typeface at which
 * size, and which fall back to the system font. It also checks that each helper reads
 * ZingboFontViewController's interface file once, on first use, and then keeps its font.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kit/ZingboFont.h"
#include "kit/ZingboFontViewController.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/ui/Label.h"
#include "support/TestEnv.h"

namespace zingbo_font_test {

TEST(ZingboFont, FontsByTypeFromTheShippedTypeface) {
    const gfx::Font app = gfx::Font::named("Noto Sans CJK SC", 16);  // resources/interface/…
    struct Case {
        const char* name;
        gfx::Font (*get)(int);
        int type;
        gfx::Font expected;
    };
    // getFont maps types 1 to 4 to sizes 16, 14, 12 and 18. getFontSmall and getFontMiddle use the
    // typeface only for type 1. Any other type gets the system font at the helper's own size.
    const Case cases[] = {
        {"getFont", getFont, 1, app.withSize(16)},         {"getFont", getFont, 2, app.withSize(14)},
        {"getFont", getFont, 3, app.withSize(12)},         {"getFont", getFont, 4, app.withSize(18)},
        {"getFont", getFont, 0, gfx::Font::system(16)},    {"getFont", getFont, 5, gfx::Font::system(16)},
        {"getFontSmall", getFontSmall, 1, app.withSize(14)}, {"getFontSmall", getFontSmall, 2, gfx::Font::system(14)},
        {"getFontMiddle", getFontMiddle, 1, app.withSize(15)}, {"getFontMiddle", getFontMiddle, 0, gfx::Font::system(15)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.get(c.type), c.expected) << c.name << " " << c.type;
}

TEST(ZingboFont, EachEntryReadsTheInterfaceFileOnceAndKeepsItsFont) {
    const auto root = test::tempDir() / "resources";
    std::filesystem::create_directories(root / "interface");
    auto writeFace = [&](const char* face) {
        std::ofstream(root / ZingboFontViewController::kInterfaceFile)
            << R"({"labels":[{"outlet":"labColor595757Size16","fontName":")" << face << R"(","fontSize":16}]})";
    };
    base::Settings::shared().setString("resourcesRoot", root.string());
    writeFace("FaceA");
    EXPECT_EQ(getFont(1).name(), "FaceA");
    writeFace("FaceB");
    // The file now names FaceB, yet the cached 16-point font stays FaceA.
    EXPECT_EQ(getFont(1), gfx::Font::named("FaceA", 16));  // cached: the file is not read again
    // 14 points twice, made separately: each entry reads the file when it is first needed.
    EXPECT_EQ(getFontSmall(1), gfx::Font::named("FaceB", 14));
    writeFace("FaceC");
    // getFont(2) is a separate entry, so its first read sees FaceC, while getFontSmall keeps
    // FaceB.
    EXPECT_EQ(getFont(2), gfx::Font::named("FaceC", 14));
    EXPECT_EQ(getFontSmall(1), gfx::Font::named("FaceB", 14));

    // Without its interface file the screen still loads; the fonts fall back to the system's.
    std::filesystem::remove(root / ZingboFontViewController::kInterfaceFile);
    base::LogCapture log;
    // With the file gone, the fallback is the system font and a log line names the controller. The
    // controller's view still loads, with the label left unset.
    EXPECT_EQ(getFontMiddle(1), gfx::Font::system(15));
    EXPECT_TRUE(log.contains("ZingboFontViewController"));
    auto carrier = std::make_shared<ZingboFontViewController>();
    EXPECT_TRUE(carrier->view());
    EXPECT_TRUE(carrier->labColor595757Size16.expired());
}

}  // namespace zingbo_font_test
