// The libFuzzer side of one target: the build names its entry in ZGB_FUZZ_ENTRY. Everything
// a target may touch on disk goes to a temporary data root of its own, removed at exit, and
// the console stays quiet so the fuzzer's own lines can be read.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "FuzzEntries.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"

namespace {

// Never destroyed, so the exit handler can still read it.
const std::filesystem::path* gFuzzDataRoot = nullptr;

void fuzzRemoveDataRoot() {
    std::error_code ec;
    if (gFuzzDataRoot) std::filesystem::remove_all(*gFuzzDataRoot, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zgb-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    gFuzzDataRoot = new std::filesystem::path(pattern);
    std::atexit(fuzzRemoveDataRoot);
    auto settings = std::make_shared<base::Settings>();
    settings->setString("dataRoot", (*gFuzzDataRoot / "data").string());
    base::Settings::install(settings);
    base::UserDefaults::setStandard(base::UserDefaults::inMemory());
    base::RunLoop::bindMainThread();
    base::Log::setSink([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return ZGB_FUZZ_ENTRY(data, size);
}
