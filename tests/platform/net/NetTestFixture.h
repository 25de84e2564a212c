#pragma once
#include <gtest/gtest.h>

#include <optional>

#include "platform/base/RunLoop.h"
#include "platform/net/CookieJar.h"
#include "platform/net/HttpClient.h"
#include "support/FakeService.h"

// A fresh fake service and an empty shared jar per test, and a helper that sends one request
// and runs the loop until its completion has come (exactly once, on the main thread).
class NetTest : public ::testing::Test {
protected:
    void SetUp() override { net::CookieJar::shared().removeAll(); }
    void TearDown() override { net::CookieJar::shared().removeAll(); }

    // What a completion of await() saw. The completion owns it with the helper, so a reply
    // later than the helper's wait lands here, never in a frame that has returned.
    struct Outcome {
        std::optional<net::Response> got;
        int calls = 0;
        bool offMain = false;
        bool beforeReturn = false;
        bool returned = false;
    };

    // Waits `wait` real seconds at most, or the hang limit when none is given; a reply that
    // has not come by then fails the case and the helper returns an empty response.
    template <class Start>
    net::Response await(Start start, std::optional<double> wait = std::nullopt) {
        auto outcome = std::make_shared<Outcome>();
        start([outcome](net::Response response) {
            ++outcome->calls;
            if (!base::RunLoop::isMainThread()) outcome->offMain = true;
            if (!outcome->returned) outcome->beforeReturn = true;
            outcome->got = std::move(response);
        });
        outcome->returned = true;
        auto& loop = base::RunLoop::main();
        auto came = [&outcome] { return outcome->got.has_value(); };
        if (!(wait ? loop.runUntil(came, *wait) : loop.runUntil(came))) {
            ADD_FAILURE() << "no reply within " << (wait ? *wait : loop.hangLimit()) << " s of real time"
                          << (wait ? "" : " (a hang)");
            return net::Response{};
        }
        loop.runUntilIdle();
        EXPECT_FALSE(outcome->offMain) << "completion ran off the main thread";
        EXPECT_FALSE(outcome->beforeReturn) << "completion ran inside the call that started it";
        EXPECT_EQ(outcome->calls, 1);
        return std::move(*outcome->got);
    }

    net::Response fetch(net::Request request, net::HttpClient& client = net::HttpClient::shared()) {
        return await([&](auto done) { client.send(std::move(request), done); });
    }

    test::FakeService service;
};
