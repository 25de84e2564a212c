#pragma once
#include <cstddef>
#include <filesystem>
#include <memory>

namespace base {
class ManualClock;
}

namespace test {

// Every test case starts on a fresh manual clock, an empty main run loop bound to the test
// thread, no observers, and its own empty temporary folder. Its settings are the defaults
// (no settings file, no ZGB_* variables) with the data root at dataRoot() and the photo library
// at dataRoot()/Pictures (never the user's pictures folder), and the user
// defaults are a fresh store at <dataRoot>/Library/Preferences/defaults.json.
base::ManualClock& clock();
const std::filesystem::path& tempDir();
std::filesystem::path dataRoot();

// A case that reads more than kMainThreadJsonBytes of JSON text on the main thread fails:
// replies are read on a worker (net::readJsonReply and the request sets over it), and the
// app's own files on the main thread are small. Tests of the readers themselves, which read
// on the test's thread on purpose, say so here.
inline constexpr size_t kMainThreadJsonBytes = 64 * 1024;
void allowJsonOnMainThread();

// Real seconds a wait that only guards against a hang allows: many times what any wait here
// takes, on a busy machine and under the sanitizers alike (a reply has come 20 s late there),
// and within ctest's 120 s for a case, so a hang fails the case saying so. The run loop's waits
// without a limit of their own (runUntilIdle(), runUntil(done), advance, the driver's waits)
// take it; a test waiting for a thread directly takes it too and says "hang" when it runs out.
// A wait that gave up also waits for the case's background work, so a late completion never
// writes into a finished frame or a later case.
inline constexpr double kHangSeconds = 60;
// A case whose main thread copies more than kMainThreadReplyTextBytes of text out of reply
// values (base::replyTextBytesCopiedOnMainThread) fails: records are made on the worker that
// read their reply, and the main thread is handed them finished. Tests of the builders
// themselves, which make records on the test's thread on purpose, say so here.
inline constexpr size_t kMainThreadReplyTextBytes = 64 * 1024;
void allowReplyTextOnMainThread();

}  // namespace test
