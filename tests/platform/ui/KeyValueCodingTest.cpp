/*
 * Checks that ui::setValueForKey passes a named value to a view controller that also implements
 * KeyValueCoding. Integers of another width are accepted, while values of the wrong type and
 * unknown keys are refused. A plain controller or a null target also gives false.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ViewController.h"

namespace {

class NamedInputsScreen : public ui::ViewController, public ui::KeyValueCoding {
public:
    // Each known key goes to its field through ui::anyValue, whose result is returned; any other
    // key gives false.
    bool setValueForKey(const std::string& key, const std::any& value) override {
        if (key == "id") return ui::anyValue(value, id);
        if (key == "title") return ui::anyValue(value, text);
        return false;
    }
    int64_t id = 0;
    std::string text;
};

TEST(KeyValueCoding, NamedInputsReachScreensThatTakeThem) {
    NamedInputsScreen screen;
    EXPECT_TRUE(ui::setValueForKey(&screen, "id", int64_t{7}));
    EXPECT_EQ(screen.id, 7);
    // A plain int 9 is accepted for the int64_t field.
    EXPECT_TRUE(ui::setValueForKey(&screen, "id", 9)) << "any integer type";
    EXPECT_EQ(screen.id, 9);
    EXPECT_TRUE(ui::setValueForKey(&screen, "title", std::string("话题")));
    EXPECT_EQ(screen.text, "话题");
    EXPECT_FALSE(ui::setValueForKey(&screen, "title", 3)) << "a value of another type is refused";
    EXPECT_FALSE(ui::setValueForKey(&screen, "missing", 1));
    ui::ViewController plain;
    EXPECT_FALSE(ui::setValueForKey(&plain, "id", 1));
    EXPECT_FALSE(ui::setValueForKey(nullptr, "id", 1));
}

}  // namespace
