// Featured themes from replies of the wrong shape: a bad field never stops the list.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "model/ThemeFeatureDataInfo.h"
#include "platform/base/Settings.h"

namespace {

using nlohmann::json;

TEST(FeaturedThemeRecord, MissingOrWrongFieldsLeaveThemEmpty) {
    // The base address is set first, so the full address expected for a relative thumbnail path is
    // known.
    base::Settings::shared().setString("serviceBaseAddress", "http://svc.example/app/");
    const json result = json::parse(R"([
        {"id": 12, "image_size": "big", "thumb1": 7, "thumb3": ["x"], "image": null, "title": 5},
        {"id": null, "joined_count": "lots"},
        {"id": "21", "thumb2": "pic/m.jpg"}
    ])");
    // Every element gives a theme even when its fields are null, of the wrong type or missing, so
    // the list keeps all three. An id given as text is read ("21" gives 21). Wrong types leave
    // zero or absent fields, as with image_size "big", the numeric thumb1 and the array thumb3.
    // thumb2 is joined to the base address.
    auto themes = ThemeFeatureDataInfo::listFromResult(result);
    ASSERT_EQ(themes.size(), 3u);
    EXPECT_EQ(themes[0]->theme_id, 12);
    EXPECT_EQ(themes[0]->thumb_top_width, 0);
    EXPECT_EQ(themes[0]->thumb_top_height, 0);
    EXPECT_FALSE(themes[0]->thumb_middle);
    EXPECT_FALSE(themes[0]->thumb_top);
    EXPECT_EQ(themes[1]->theme_id, 0);
    EXPECT_EQ(themes[1]->joined_num, 0);
    EXPECT_EQ(themes[2]->theme_id, 21);
    EXPECT_FALSE(themes[2]->thumb_left);
    EXPECT_EQ(themes[2]->thumb_middle, "http://svc.example/app/pic/m.jpg");
}

}  // namespace
