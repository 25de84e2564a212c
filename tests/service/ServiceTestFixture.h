#pragma once
#include <gtest/gtest.h>

#include "model/ZpUser.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/net/CookieJar.h"
#include "support/FakeService.h"

// A fake service that the settings point at, and an empty shared cookie jar, per test.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        net::CookieJar::shared().removeAll();
        base::Settings::shared().setString("serviceBaseAddress", service.appBase());
    }
    void TearDown() override {
        base::RunLoop::main().runUntilIdle();
        net::CookieJar::shared().removeAll();
    }

    static void signIn(std::optional<std::string> cookie) {
        auto user = ZpUser::user();
        user->user_id = 42;
        user->user_cookie = std::move(cookie);
        user->synchronize();
    }

    test::FakeService service;
};
