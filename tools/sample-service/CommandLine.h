#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "sample-service/SampleService.h"

namespace sample {

// The program's arguments: --port N, --host H, --root DIR, --settings FILE, --port-file FILE,
// --sessions FILE, --state FILE, --hostile SHAPE, --parent-pid PID.
struct CommandLine {
    ServiceOptions options;
    std::filesystem::path portFile;  // the bound port is written here once listening
    long parentPid = 0;              // the process whose end stops the service (0: none)
    bool help = false;
    std::string error;  // set when the arguments are unusable

    static CommandLine parse(const std::vector<std::string>& args);
    static std::string usage();
    static std::filesystem::path defaultRoot();  // <source folder>/resources/sample
};

}  // namespace sample
