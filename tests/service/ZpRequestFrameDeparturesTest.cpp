/*
 * Runs ZpRequestFrame::send against six fake replies and checks three things for each: which of
 * the success, refused or failure handlers ran, whether the inspect hook saw the reply, and
 * whether the console's error line was written. Each case queues one reply and builds a Call with
 * an inspect hook, an optional refused handler and the logsTransportFailure flag. It then spins
 * the main run loop until some handler has filled in the outcome.
 */
#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "service/ServiceError.h"
#include "service/ZpRequestFrame.h"
#include "ServiceTestFixture.h"

namespace {

using nlohmann::json;

// The three departures some operations take from the envelope rules: a refusal answered
// through success, a reply seen before "status" decides, a transport failure left unlogged.
TEST_F(ServiceTest, FrameDeparturesRefusalInspectionAndQuietTransport) {
    // Each case pairs one fake reply with the two Call settings under test (whether refused is
    // supplied, logsTransportFailure) and the three results expected.
    struct Case {
        const char* name;
        test::FakeReply reply;
        bool withRefused;
        bool logs;
        const char* expect;  // "ok", "refused", "failure"
        bool inspected;
        bool logged;
    } cases[] = {
        {"accepted", test::FakeReply::json(R"({"status":true})"), true, true, "ok", true, false},
        {"refused, handled", test::FakeReply::json(R"({"status":false,"error":{"errno":4}})"), true, true, "refused", true, false},
        {"refused, not handled", test::FakeReply::json(R"({"status":false,"error":{"errno":4}})"), false, true, "failure", true, false},
        {"not JSON", test::FakeReply::text("oops"), true, true, "failure", false, false},
        {"transport, logged", test::FakeReply::json("{}", 502), true, true, "failure", false, true},
        {"transport, quiet", test::FakeReply::json("{}", 502), true, false, "failure", false, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.queueReply("x", c.reply);
        base::LogCapture log;
        // A fresh, empty outcome per case lets the wait below stop as soon as any one of the three
        // handlers writes to it.
        std::string outcome;
        bool inspected = false;
        ZpRequestFrame::Call call{"x", net::Method::Post, nullptr, std::nullopt};
        call.inspect = [&](const json&) { inspected = true; };
        if (c.withRefused)
            call.refused = [&](const json&) -> std::function<void()> {
                return [&] { outcome = "refused"; };
            };
        // The two 502 cases differ only in this flag, so the logged and quiet expectations isolate
        // its effect.
        call.logsTransportFailure = c.logs;
        ZpRequestFrame::send(
            std::move(call), [&](const json&) -> std::function<void()> { return [&] { outcome = "ok"; }; },
            [&](const std::optional<base::Error>&) { outcome = "failure"; });
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return !outcome.empty(); }));
        EXPECT_EQ(outcome, c.expect);
        // Inspection is expected only where the body parsed as JSON; the text body and both 502
        // replies leave it unset.
        EXPECT_EQ(inspected, c.inspected);
        // Only the 502 case with logging on expects the console's error line; a refusal, even an
        // unhandled one, never logs it.
        EXPECT_EQ(log.contains("请求错误"), c.logged);
    }
}

}  // namespace
