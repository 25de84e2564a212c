#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/base/RunLoop.h"
#include "service/ZpRequestFrame.h"
#include "support/FakeService.h"

namespace test {

// A callback of any signature that only counts its calls: pass it as both the success and the
// failure of an operation to wait for "one of them ran".
struct AnyCallback {
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    template <class... Args>
    void operator()(Args&&...) const {
        ++*calls;
    }
};

// What one operation ended with.
template <class T>
struct Outcome {
    std::optional<T> value;
    bool failed = false;
    std::optional<base::Error> error;
};

// Starts an operation with callbacks that fill an Outcome, waits for one of them and checks
// that exactly one ran.
template <class T, class Start>
Outcome<T> runOperation(Start start) {
    auto out = std::make_shared<Outcome<T>>();
    auto calls = std::make_shared<int>(0);
    start([out, calls](T value) { ++*calls, out->value = std::move(value); },
          [out, calls](const std::optional<base::Error>& error) { ++*calls, out->failed = true, out->error = error; });
    EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return *calls > 0; }));
    EXPECT_TRUE(base::RunLoop::main().runUntilIdle());
    EXPECT_EQ(*calls, 1);
    return *out;
}

// One row of a request set's table: what an operation puts on the wire.
struct RequestShape {
    const char* name;
    std::function<void(const AnyCallback& done)> start;
    const char* method;
    const char* action;
    // The decoded "value" (JSON numbers and texts compare apart); nothing: no "value" at all.
    std::optional<nlohmann::json> value;
    std::optional<double> timeout;
    // Sent by the blocking transfer (no frame, no Cookie header of its own).
    bool blocking = false;
    // The exact bytes of "value" for the operations whose text is a fixed format (key order
    // and blanks included); compared instead of the decoded value.
    const char* valueText = nullptr;
};

// Runs every row against `service` (each action answered {"status":true,"result":[]}) and
// checks method, action, "value" (its exact text where the row gives one) and the frame's time-out.
inline void expectRequestShapes(FakeService& service, const std::vector<RequestShape>& rows) {
    std::mutex mutex;
    std::map<std::string, std::optional<double>> timeouts;
    ZpRequestFrame::setRequestObserverForTesting([&](const net::Request& request) {
        std::lock_guard lock(mutex);
        timeouts[request.url] = request.timeout;
    });
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        service.reply(row.action, FakeReply::json(R"({"status":true,"result":[]})"));
        service.clearRequests();
        {
            std::lock_guard lock(mutex);
            timeouts.clear();
        }
        AnyCallback done;
        row.start(done);
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return *done.calls > 0; }));
        EXPECT_TRUE(base::RunLoop::main().runUntilIdle());
        EXPECT_EQ(*done.calls, 1);
        ASSERT_EQ(service.requestCount(), 1u);
        RecordedRequest sent = service.lastRequest();
        EXPECT_EQ(sent.method, row.method);
        EXPECT_EQ(sent.action, row.action);
        if (row.valueText) {
            EXPECT_EQ(sent.valueText, std::optional<std::string>(row.valueText));
        } else if (row.value) {
            EXPECT_EQ(sent.value(), *row.value);
        } else {
            EXPECT_FALSE(sent.valueText);
            EXPECT_TRUE(sent.query.empty());
            EXPECT_TRUE(sent.body.empty());
        }
        if (row.blocking) {
            EXPECT_EQ(sent.header("Content-Type"), "application/x-www-form-urlencoded");
            EXPECT_EQ(sent.cookie, CookieHeader::Absent);
            continue;
        }
        std::lock_guard lock(mutex);
        ASSERT_EQ(timeouts.size(), 1u);
        EXPECT_EQ(timeouts.begin()->second, row.timeout);
    }
    ZpRequestFrame::setRequestObserverForTesting(nullptr);
}

}  // namespace test
