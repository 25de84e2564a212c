/*
 * Tests ZPMarkUtil: what the mark, reminder and newest-topic requests send, and what each kind of
 * reply gives their callbacks. It also tests the once-a-day gate kept in UserDefaults. The helpers
 * start one request and drive the main run loop until its callback has run, so each test reads its
 * results synchronously.
 */
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "service/ZPMarkUtil.h"
#include "support/TestEnv.h"
#include "ServiceTestFixture.h"

namespace {

using StatePtr = std::shared_ptr<ZPUserMarkState>;

class ZPMarkUtilTest : public ServiceTest {
protected:
    // The helper runs until done is true and then until the loop is idle, so any callback queued
    // after the awaited one also runs before the checks.
    template <class Done>
    void runUntil(Done done) {
        EXPECT_TRUE(base::RunLoop::main().runUntil(done));
        EXPECT_TRUE(base::RunLoop::main().runUntilIdle());
    }
    // The std::any lets the caller tell which callback ran, by whether it holds a StatePtr or a
    // string.
    std::any markState(const std::string& api, int64_t themeID) {
        std::any out;
        bool called = false;
        // The record on success, the text "error" on a transport failure.
        ZPMarkUtil::getMarkStateWithApi(
            api, std::to_string(themeID), [&](const StatePtr& s) { out = s, called = true; },
            [&](const std::string& e) { out = e, called = true; });
        runUntil([&] { return called; });
        return out;
    }
    // Every call of a reminder request: a record, or nullptr.
    std::vector<StatePtr> reminder(const std::string& key) {
        std::vector<StatePtr> calls;
        bool closed = false;
        // This callback can run more than once: first with a record and then with nullptr, or with
        // nullptr alone.
        ZPMarkUtil::getRecMarkWithApi("check_info", key, [&](const StatePtr& s) {
            calls.push_back(s);
            // A nullptr marks the end of the stream, so waiting stops there.
            if (!s) closed = true;
        });
        runUntil([&] { return closed; });
        return calls;
    }
    bool newest(int64_t id) {
        // The optional tells a false answer apart from no answer yet.
        std::optional<bool> out;
        ZPMarkUtil::checkNewestTopicUpdate(id, [&](bool b) { out = b; });
        runUntil([&] { return out.has_value(); });
        return *out;
    }
    static test::FakeReply dropped() {
        test::FakeReply r;
        r.drop = true;
        return r;
    }
};

// Every request here is a GET and sends no Cookie header, and each value text must match byte for
// byte.
TEST_F(ZPMarkUtilTest, ValueTextsAreExactAndGoWithoutCookie) {
    signIn("sid=1");
    service.reply("check_progress", test::FakeReply::json(R"({"status":true,"result":{}})"));
    service.reply("check_info", test::FakeReply::json(R"({"status":true,"result":{}})"));
    service.reply("get_exp_info", test::FakeReply::json(R"({"status":0})"));
    markState("check_progress", 12);
    EXPECT_EQ(service.lastRequest().valueText, R"({"theme_id":12})");
    EXPECT_EQ(service.lastRequest().method, "GET");
    EXPECT_EQ(service.lastRequest().action, "check_progress");
    EXPECT_EQ(service.lastRequest().cookie, test::CookieHeader::Absent);
    reminder("no_join");
    // The reminder key becomes a field set to 1.
    EXPECT_EQ(service.lastRequest().valueText, R"({"no_join":1})");
    reminder("no_finish");
    EXPECT_EQ(service.lastRequest().valueText, R"({"no_finish":1})");
    newest(250);
    EXPECT_EQ(service.lastRequest().valueText, R"({"theme_id":250})");
    EXPECT_EQ(service.lastRequest().action, "check_info");
    bool nothing = false;
    // No first callback is given, so the second callback is the only sign that the call finished.
    ZPMarkUtil::getReadyShowMarkStateWithApi("x", 7, nullptr, [&] { nothing = true; });
    runUntil([&] { return nothing; });
    EXPECT_EQ(service.lastRequest().valueText, R"({"exp_cat_id":7})");
}

TEST_F(ZPMarkUtilTest, ProgressGivesARecordWhateverTheReplyAndErrorOnTransportFailure) {
    struct Case {
        const char* name;
        test::FakeReply reply;
        int join;
        std::optional<std::string> themeName;
    };
    // Any JSON reply, even one with status false, gives a record. A reply with no result, or one
    // that is not JSON, gives a record with join 0 and no theme name.
    const std::vector<Case> cases = {
        {"a state", test::FakeReply::json(R"({"status":false,"result":{"join":1,"theme_name":"猫","user_times":2}})"), 1, "猫"},
        {"no result", test::FakeReply::json(R"({"status":true})"), 0, std::nullopt},
        {"not JSON", test::FakeReply::text("<html>"), 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("check_progress", c.reply);
        const std::any got = markState("check_progress", 3);
        ASSERT_EQ(got.type(), typeid(StatePtr));
        const auto state = std::any_cast<StatePtr>(got);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->join, c.join);
        EXPECT_EQ(state->theme_name, c.themeName);
    }
    service.reply("check_progress", dropped());
    const std::any failed = markState("check_progress", 3);
    ASSERT_EQ(failed.type(), typeid(std::string));
    // Only a transport failure reaches the error callback, and its text is "error".
    EXPECT_EQ(std::any_cast<std::string>(failed), "error");
}

TEST_F(ZPMarkUtilTest, RemindersGiveARecordThenNullOrNullOnly) {
    struct Case {
        const char* name;
        test::FakeReply reply;
        bool record;
    };
    // A record comes only from a result that has a theme_id, and status false does not block it.
    // An empty result, a missing status, text that is not JSON and a dropped connection each give
    // just the closing nullptr.
    const std::vector<Case> cases = {
        {"status false still counts", test::FakeReply::json(R"({"status":false,"result":{"theme_id":3}})"), true},
        {"empty result", test::FakeReply::json(R"({"status":true,"result":{}})"), false},
        {"no status", test::FakeReply::json(R"({"result":{"theme_id":3}})"), false},
        {"not JSON", test::FakeReply::text("oops"), false},
        {"transport failure", dropped(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("check_info", c.reply);
        const auto calls = reminder("no_join");
        ASSERT_EQ(calls.size(), c.record ? 2u : 1u);
        EXPECT_EQ(calls.back(), nullptr);
        if (c.record) {
            ASSERT_TRUE(calls.front());
            EXPECT_EQ(calls.front()->theme_id, "3");
        }
    }
}

TEST_F(ZPMarkUtilTest, NewestTopicCheckReadsNewTheme) {
    struct Case {
        const char* name;
        test::FakeReply reply;
        bool expected;
    };
    // Only a new_theme set to true reads as true. A missing field, a false value and a lost
    // connection all give false.
    const std::vector<Case> cases = {
        {"true", test::FakeReply::json(R"({"status":true,"result":{"new_theme":true}})"), true},
        {"missing", test::FakeReply::json(R"({"status":true,"result":{}})"), false},
        {"false", test::FakeReply::json(R"({"status":true,"result":{"new_theme":false}})"), false},
        {"transport failure", dropped(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("check_info", c.reply);
        EXPECT_EQ(newest(9), c.expected);
    }
}

// The first call with a key on a given local day answers false and stores that day; later calls
// that day answer true. Each key keeps its own day.
TEST_F(ZPMarkUtilTest, TheGateAnswersOncePerLocalDay) {
    // The test clock starts at 08:00 in Shanghai on 2026-06-10.
    auto& defaults = base::UserDefaults::standard();
    EXPECT_FALSE(ZPMarkUtil::judgeTodayIsMarkedWithType("record_nojoin_date"));
    EXPECT_EQ(defaults.stringForKey("record_nojoin_date"), "2026-06-10");
    EXPECT_TRUE(ZPMarkUtil::judgeTodayIsMarkedWithType("record_nojoin_date"));
    EXPECT_FALSE(ZPMarkUtil::judgeTodayIsMarkedWithType("record_nofinish_date"));
    // 15 * 3600 + 59 * 60 is 57,540 seconds, which moves the clock from 08:00 to 23:59 the same
    // day.
    test::clock().advance(15 * 3600 + 59 * 60);  // 23:59
    EXPECT_TRUE(ZPMarkUtil::judgeTodayIsMarkedWithType("record_nojoin_date"));
    // Two more minutes make it 00:01 on the next local day, so the stored day no longer matches
    // today.
    test::clock().advance(2 * 60);  // past midnight
    EXPECT_FALSE(ZPMarkUtil::judgeTodayIsMarkedWithType("record_nojoin_date"));
    EXPECT_EQ(defaults.stringForKey("record_nojoin_date"), "2026-06-11");
    EXPECT_TRUE(ZPMarkUtil::judgeTodayIsMarkedWithType("record_nojoin_date"));
    // record_other_date answers false on both calls, while a known key's second call answers true.
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(ZPMarkUtil::judgeTodayIsMarkedWithType("record_other_date"));
}

// A stored day that is not today counts as unmarked, and it is overwritten with today.
TEST_F(ZPMarkUtilTest, AnEarlierStoredDayIsReplaced) {
    base::UserDefaults::standard().setString("record_nofinish_date", "2026-06-01");
    EXPECT_FALSE(ZPMarkUtil::judgeTodayIsMarkedWithType("record_nofinish_date"));
    EXPECT_EQ(base::UserDefaults::standard().stringForKey("record_nofinish_date"), "2026-06-10");
}

}  // namespace
