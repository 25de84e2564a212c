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

    template <class Start>
    net::Response await(Start start) {
        std::optional<net::Response> got;
        int calls = 0;
        bool returned = false;
        start([&](net::Response response) {
            ++calls;
            EXPECT_TRUE(base::RunLoop::isMainThread());
            EXPECT_TRUE(returned) << "completion ran inside the call that started it";
            got = std::move(response);
        });
        returned = true;
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return got.has_value(); }, 10.0));
        base::RunLoop::main().runUntilIdle();
        EXPECT_EQ(calls, 1);
        return got.value_or(net::Response{});
    }

    net::Response fetch(net::Request request, net::HttpClient& client = net::HttpClient::shared()) {
        return await([&](auto done) { client.send(std::move(request), done); });
    }

    test::FakeService service;
};
