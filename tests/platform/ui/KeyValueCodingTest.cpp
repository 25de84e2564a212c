#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ViewController.h"

namespace {

class KeyedScreen : public ui::ViewController, public ui::KeyValueCoding {
public:
    bool setValueForKey(const nlohmann::json& value, const std::string& key) override {
        if (key != "theme_id") return false;
        themeId = value.get<long>();
        return true;
    }
    long themeId = 0;
};

TEST(KeyValueCoding, AScreenTakesOnlyTheKeysItKnows) {
    auto keyed = std::make_shared<KeyedScreen>();
    EXPECT_TRUE(ui::setValueForKey(keyed.get(), 55, "theme_id"));
    EXPECT_EQ(keyed->themeId, 55);
    EXPECT_FALSE(ui::setValueForKey(keyed.get(), 1, "fromFlag"));
    auto plain = std::make_shared<ui::ViewController>();
    EXPECT_FALSE(ui::setValueForKey(plain.get(), 1, "theme_id"));
    EXPECT_FALSE(ui::setValueForKey(nullptr, 1, "theme_id"));
}

}  // namespace
