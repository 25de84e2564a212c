/*
 * Tests for the shared notification center. Observers register by name, with an optional sender
 * filter. Each observer receives the posted dictionary and attachment, and stays registered only
 * while its returned token lives. All tests use the default center, so tokens going out of scope
 * are what remove their observers again.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/base/NotificationCenter.h"

using base::NotificationCenter;
using base::Notification;

namespace {

TEST(NotificationCenter, DeliversToEveryObserverOfTheNameWithItsInformation) {
    auto& center = NotificationCenter::defaultCenter();
    std::vector<std::string> got;
    // Both observers of this name receive the post, in registration order (a, then b). The
    // observer of the other name gets nothing, so "other" never appears.
    auto a = center.addObserver("personCenterNotification", [&](const Notification& n) {
        got.push_back("a:" + n.userInfo().value("fromFlag", ""));
    });
    auto b = center.addObserver("personCenterNotification", [&](const Notification& n) {
        got.push_back("b:" + n.userInfo().value("fromFlag", ""));
    });
    auto other = center.addObserver("home1stRefresh", [&](const Notification&) { got.push_back("other"); });
    center.post("personCenterNotification", nullptr, {{"fromFlag", "needReload"}});
    EXPECT_EQ(got, (std::vector<std::string>{"a:needReload", "b:needReload"}));
}

TEST(NotificationCenter, SenderFilterAndTokenLifetime) {
    auto& center = NotificationCenter::defaultCenter();
    int first = 0, second = 0, any = 0;
    int senderA = 0, senderB = 0;
    // An observer bound to &senderA ignores posts from any other sender. The observer registered
    // with no sender matches every sender.
    auto onlyA = center.addObserver("NOTICE_TIE_TIE_LABEL_HIT_EVENT", [&](const Notification&) { ++first; }, &senderA);
    auto anyone = center.addObserver("NOTICE_TIE_TIE_LABEL_HIT_EVENT", [&](const Notification&) { ++any; });
    {
        auto onlyB = center.addObserver("NOTICE_TIE_TIE_LABEL_HIT_EVENT", [&](const Notification&) { ++second; }, &senderB);
        center.post("NOTICE_TIE_TIE_LABEL_HIT_EVENT", &senderA);
        center.post("NOTICE_TIE_TIE_LABEL_HIT_EVENT", &senderB);
    }
    center.post("NOTICE_TIE_TIE_LABEL_HIT_EVENT", &senderB);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(any, 3);
    EXPECT_EQ(center.observerCount("NOTICE_TIE_TIE_LABEL_HIT_EVENT"), 2u);
}

TEST(NotificationCenter, AnObserverRemovedDuringAPostReceivesNothing) {
    auto& center = NotificationCenter::defaultCenter();
    base::ObserverToken second;
    int secondCalls = 0;
    // The first observer drops the second's token during delivery. The center must check that an
    // observer is still registered before calling it, so the second gets 0 calls.
    auto first = center.addObserver("x", [&](const Notification&) { second.reset(); });
    second = center.addObserver("x", [&](const Notification&) { ++secondCalls; });
    center.post("x");
    EXPECT_EQ(secondCalls, 0);
}

TEST(NotificationCenter, CarriesAnAttachmentBesideTheInformation) {
    auto& center = NotificationCenter::defaultCenter();
    // Recording keeps each posted notification, so the std::any attachment can be inspected after
    // the post.
    center.setRecording(true);
    struct Point { double x, y; };
    center.post("NOTICE_TIE_TIE_LABEL_HIT_EVENT", nullptr, {{"LOCAL_USER_NAME", "小明"}}, Point{3, 4});
    auto rec = center.recorded();
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0].userInfo()["LOCAL_USER_NAME"], "小明");
    EXPECT_EQ(std::any_cast<Point>(rec[0].attachment).y, 4);
}

}  // namespace
