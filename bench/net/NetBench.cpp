#include <benchmark/benchmark.h>

#include "platform/base/RunLoop.h"
#include "platform/net/FrameRequest.h"
#include "platform/net/HttpClient.h"
#include "support/FakeService.h"

namespace {

// One small frame request through the client to the loopback fake service and back to the
// main run loop: the floor every request set stands on. Arg: 1 = kept-alive connections,
// 0 = a new connection per request.
void BM_FrameRoundTrip(benchmark::State& state, net::Method method) {
    test::FakeService service(test::FakeService::Options{.keepAlive = state.range(0) != 0});
    service.reply("show_article", test::FakeReply::json(R"({"status":true,"result":{"id":1,"title":"标题"}})"));
    auto& loop = base::RunLoop::main();
    net::HttpClient client;
    const std::string base = service.appBase();
    for (auto _ : state) {
        bool done = false;
        auto request = net::frameRequest(method, base, "show_article", R"({"article_id":1,"content":"a&b"})");
        request.setCookieHeader("PHPSESSID=0123456789abcdef");
        client.send(std::move(request), [&](net::Response response) {
            done = true;
            if (!response.ok2xx()) state.SkipWithError("request failed");
            benchmark::DoNotOptimize(response.body.data());
        });
        if (!loop.runUntil([&] { return done; }, 10.0)) {
            state.SkipWithError("no reply in time");
            break;
        }
    }
    loop.runUntilIdle();
}

BENCHMARK_CAPTURE(BM_FrameRoundTrip, get, net::Method::Get)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FrameRoundTrip, post, net::Method::Post)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
