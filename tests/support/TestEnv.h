#pragma once
#include <filesystem>
#include <memory>

namespace base {
class ManualClock;
}

namespace test {

// Every test case starts on a fresh manual clock, an empty main run loop bound to the test
// thread, no observers, and its own empty temporary folder.
base::ManualClock& clock();
const std::filesystem::path& tempDir();

}  // namespace test
