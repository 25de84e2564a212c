/*
 * Tests that base::Error keeps its domain, code and userInfo, and takes its description text only
 * from a string "NSLocalizedDescription" entry.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/base/Error.h"

TEST(ErrorTest, DescriptionComesFromTheTextEntryOnly) {
    base::Error withText("http://h/app/", 1002, {{"NSLocalizedDescription", "x"}, {"cookie", "sid=1"}});
    EXPECT_EQ(withText.domain(), "http://h/app/");
    EXPECT_EQ(withText.code(), 1002);
    EXPECT_EQ(withText.localizedDescriptionEntry(), "x");
    EXPECT_EQ(withText.description(), "Error Domain=http://h/app/ Code=1002 \"x\"");
    EXPECT_EQ(withText.userInfo()["cookie"], "sid=1");

    // A non-string entry counts as absent, and the description falls back to a generic text built
    // from the domain and the code; a userInfo that is not an object becomes an empty object.
    base::Error numberEntry("d", 7, {{"NSLocalizedDescription", 5}});
    EXPECT_FALSE(numberEntry.localizedDescriptionEntry());
    EXPECT_EQ(numberEntry.localizedDescription(), "The operation couldn't be completed. (d error 7.)");

    base::Error notAnObject("d", -1, nlohmann::json::array({1, 2}));
    EXPECT_TRUE(notAnObject.userInfo().is_object());
    EXPECT_TRUE(notAnObject.userInfo().empty());
}
