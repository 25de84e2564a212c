// ./dev run with nothing changed asks dpkg nothing and configures nothing: it builds (a no-op
// for Ninja) and starts the app. The script runs from a copy beside stand-ins of the programs
// it calls, which write down every call.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/SourceTree.h"
#include "support/TestEnv.h"

namespace dev_script_test {

namespace fs = std::filesystem;

std::string devText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Creates the missing parent folders first and overwrites any existing file. Executable files get
// owner rwx and group r-x; the permissions are replaced, not added to.
void devWrite(const fs::path& file, const std::string& text, bool executable = false) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    if (executable) fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// Stand-ins: each writes its name and arguments as one line of $CALLS.
constexpr const char* kCmake = R"(#!/bin/bash
echo "cmake $*" >>"$CALLS"
# A configure: the cache keeps what it had and takes every -D given, as CMake's does.
src= dir= defs=()
while (($#)); do
  case $1 in -S) src=$2; shift ;; -B) dir=$2; shift ;; -D*) defs+=("${1#-D}") ;; esac
  shift
done
mkdir -p "$dir"
: >"$dir/build.ninja"
declare -A cache=()
if [[ -f $dir/CMakeCache.txt ]]; then
  while IFS= read -r line; do cache[${line%%:*}]=$line; done <"$dir/CMakeCache.txt"
fi
for d in "CMAKE_HOME_DIRECTORY:INTERNAL=$src" "CMAKE_GENERATOR:INTERNAL=Ninja" "${defs[@]}"; do
  name=${d%%=*}
  [[ $name == *:* ]] || d="$name:STRING=${d#*=}"
  cache[${name%%:*}]=$d
done
printf '%s\n' "${cache[@]}" >"$dir/CMakeCache.txt"
)";

// Every package is installed but those named in $MISSING.
constexpr const char* kDpkgQuery = R"(#!/bin/bash
echo "dpkg-query $*" >>"$CALLS"
for p in "$@"; do
  [[ $p == -* ]] && continue
  if [[ " $MISSING " == *" $p "* ]]; then echo "$p not-installed"; else echo "$p installed"; fi
done
)";

// One body serves apt-get, ctest and ninja: basename "$0" logs whichever name the copy was run as.
constexpr const char* kLogOnly = R"(#!/bin/bash
echo "$(basename "$0") $*" >>"$CALLS"
)";

struct DevScript : testing::Test {
    fs::path root = test::tempDir() / "checkout";
    fs::path bin = test::tempDir() / "bin";
    fs::path calls = test::tempDir() / "calls.txt";
    fs::path admin = test::tempDir() / "dpkg";

    void SetUp() override {
        fs::create_directories(root);
        fs::copy_file(base::sourceTreeRoot() / "dev", root / "dev");
        fs::permissions(root / "dev", fs::perms::owner_all);
        devWrite(root / "tools/run-app.sh", "#!/bin/bash\necho \"run-app $*\" >>\"$CALLS\"\n", true);
        devWrite(root / "fuzz/syntax-check.sh", "#!/bin/bash\necho \"syntax-check $*\" >>\"$CALLS\"\n", true);
        devWrite(bin / "cmake", kCmake, true);
        devWrite(bin / "dpkg-query", kDpkgQuery, true);
        for (const char* name : {"apt-get", "ctest", "ninja"}) devWrite(bin / name, kLogOnly, true);
        devWrite(bin / "sudo", "#!/bin/bash\nexec \"$@\"\n", true);
        devWrite(admin / "status", "Package: cmake\nStatus: install ok installed\n");
    }

    // ./dev with `arguments`; the calls it made, one line each.
    std::vector<std::string> dev(const std::vector<std::string>& arguments, const std::vector<std::string>& env = {}) {
        fs::remove(calls);
        std::vector<std::string> argv = {(root / "dev").string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<std::string> vars = {"PATH=" + bin.string() + ":/usr/bin:/bin", "CALLS=" + calls.string(),
                                         "DPKG_ADMINDIR=" + admin.string(), "JOBS=1", "HOME=" + test::tempDir().string()};
        vars.insert(vars.end(), env.begin(), env.end());
        // These pointers point into the strings in argv and vars, which outlive the spawn.
        std::vector<char*> args, environment;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        for (auto& v : vars) environment.push_back(v.data());
        environment.push_back(nullptr);
        const fs::path log = test::tempDir() / "dev.log";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // stdin is /dev/null, so a prompt gets end-of-file. fd 1 must be opened on the log before
        // fd 2 is duplicated from it, so both streams land in the same truncated log.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        // posix_spawn, not posix_spawnp: args[0] is already an absolute path, and the kernel runs
        // the script through its shebang.
        const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environment.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(rc, 0);
        int status = -1;
        // If the spawn failed, status stays -1 and the exit check below fails as well.
        if (rc == 0) waitpid(pid, &status, 0);
        // On failure, the script's own output is shown.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << devText(log);
        std::vector<std::string> lines;
        std::istringstream in(devText(calls));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

// How many calls start with `prefix`.
size_t devCalls(const std::vector<std::string>& calls, const std::string& prefix) {
    // A prefix match: "cmake -S" counts configures, but not "cmake --install build ...".
    return static_cast<size_t>(
        std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.starts_with(prefix); }));
}

// Each call goes on its own indented line, cut at 160 characters so failure messages stay
// readable.
std::string devShow(const std::vector<std::string>& calls) {
    std::string out;
    for (const auto& c : calls) out += "\n  " + c.substr(0, 160);
    return out;
}

// All steps share one checkout, and its build folder and CMake cache persist, so each step's
// counts depend on the steps before it.
TEST_F(DevScript, ARunWithNothingChangedOnlyBuildsAndStarts) {
    struct Step {
        const char* what;
        std::vector<std::string> arguments;
        std::vector<std::string> env;
        size_t queries, configures, builds;
    };
    // Example: the fourth step passes ZGB_WERROR=ON, which the cache lacks, giving one configure.
    // The fifth repeats it and gets zero. The sixth runs with no variable and must keep ON without
    // configuring. The seventh passes OFF and configures again.
    const Step steps[] = {
        {"a clean checkout: one query for the whole list, one configure", {"run", "--headless"}, {}, 1, 1, 1},
        {"nothing changed", {"run", "--headless"}, {}, 0, 0, 1},
        {"nothing changed, a window", {"run"}, {}, 0, 0, 1},
        {"the tests' options are new to the folder", {"test", "--fast"}, {"ZGB_WERROR=ON"}, 0, 1, 1},
        {"the same options again", {"test", "--fast"}, {"ZGB_WERROR=ON"}, 0, 0, 1},
        {"a run keeps the folder's options", {"run", "--headless"}, {}, 0, 0, 1},
        {"an option changed", {"test", "--fast"}, {"ZGB_WERROR=OFF"}, 0, 1, 1},
    };
    for (const Step& step : steps) {
        // Labels every failure below with the step's description.
        SCOPED_TRACE(step.what);
        const auto calls = dev(step.arguments, step.env);
        EXPECT_EQ(devCalls(calls, "dpkg-query"), step.queries) << devShow(calls);
        EXPECT_EQ(devCalls(calls, "cmake -S"), step.configures) << devShow(calls);
        EXPECT_EQ(devCalls(calls, "ninja"), step.builds) << devShow(calls);
        EXPECT_EQ(devCalls(calls, "apt-get"), 0u) << devShow(calls);
        // A run starts the app and a test runs ctest; exactly one of the two happens per step.
        EXPECT_EQ(devCalls(calls, "run-app") + devCalls(calls, "ctest"), 1u) << devShow(calls);
        // The tests check that the fuzz build compiles; a run does not.
        EXPECT_EQ(devCalls(calls, "syntax-check"), devCalls(calls, "ctest")) << devShow(calls);
    }
}

// Warnings as errors reach every command that configures build/, so a developer's build
// matches CI's; the install builds the program alone (no test or bench) and installs it.
TEST_F(DevScript, EveryCommandTakesWarningsAsErrorsAndTheInstallBuildsOnlyTheProgram) {
    // Both conditions are checked on the same call line.
    const auto hasCall = [](const std::vector<std::string>& calls, const std::string& prefix, const std::string& part) {
        return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) {
            return c.starts_with(prefix) && c.find(part) != std::string::npos;
        });
    };
    // Three commands run in order on one build folder. build with ON writes -DZGB_WERROR=ON, test
    // --fast with ON then finds nothing to configure, and run with OFF must configure again with
    // OFF.
    auto calls = dev({"build"}, {"ZGB_WERROR=ON"});
    EXPECT_TRUE(hasCall(calls, "cmake -S", "-DZGB_WERROR=ON")) << devShow(calls);
    calls = dev({"test", "--fast"}, {"ZGB_WERROR=ON"});
    EXPECT_EQ(devCalls(calls, "cmake -S"), 0u) << "the build's configuration is the tests' own" << devShow(calls);
    calls = dev({"run", "--headless"}, {"ZGB_WERROR=OFF"});
    EXPECT_TRUE(hasCall(calls, "cmake -S", "-DZGB_WERROR=OFF")) << devShow(calls);

    // install takes a prefix folder and must build once, with the program target last on the ninja
    // line.
    calls = dev({"install", (test::tempDir() / "prefix").string()});
    // The iterator is only dereferenced after the ASSERT below confirms a ninja call exists.
    const auto build = std::find_if(calls.begin(), calls.end(), [](const std::string& c) { return c.starts_with("ninja"); });
    ASSERT_EQ(devCalls(calls, "ninja"), 1u) << devShow(calls);
    EXPECT_TRUE(build->starts_with("ninja -C build") && build->ends_with(" zgbcomics")) << devShow(calls);
    EXPECT_TRUE(hasCall(calls, "cmake --install build --prefix", "prefix")) << devShow(calls);
}

TEST_F(DevScript, APackageRemovedOrAddedToTheListIsCheckedAgain) {
    // The first run fills the build folder; the second must ask dpkg nothing.
    dev({"run", "--headless"});
    EXPECT_EQ(devCalls(dev({"run", "--headless"}), "dpkg-query"), 0u);

    // dpkg's database changed: a package the build needs went away.
    devWrite(admin / "status", "Package: cmake\nStatus: install ok installed\n\nPackage: lld\nStatus: deinstall ok config-files\n");
    auto calls = dev({"run", "--headless"}, {"MISSING=lld"});
    EXPECT_EQ(devCalls(calls, "dpkg-query"), 1u) << devShow(calls);
    EXPECT_EQ(devCalls(calls, "apt-get install"), 1u) << devShow(calls);
    EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                           [](const std::string& c) { return c.starts_with("apt-get install") && c.ends_with(" lld"); }),
              calls.end())
        << devShow(calls);
    EXPECT_EQ(devCalls(dev({"run", "--headless"}), "dpkg-query"), 0u);

    // A package joins the list.
    std::string script = devText(root / "dev");
    // 10 is the length of "PACKAGES=(", so the new name is inserted right after the parenthesis as
    // the first element.
    const size_t at = script.find("PACKAGES=(");
    ASSERT_NE(at, std::string::npos);
    script.insert(at + 10, " libnew-dev ");
    // Rewritten with execute permission, since devWrite replaces the file.
    devWrite(root / "dev", script, true);
    calls = dev({"run", "--headless"});
    EXPECT_EQ(devCalls(calls, "dpkg-query"), 1u) << devShow(calls);
    // The first recorded call is expected to be the query, and it must name the added package.
    EXPECT_NE(calls.front().find("libnew-dev"), std::string::npos) << devShow(calls);
}

}  // namespace dev_script_test
