#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test {

// Durability tests: a store's writer runs in a child process and is ended at one of the points
// it names between its steps (base::StopPoints), as a kill would end it there; the case then
// reopens the store with the app's own code and checks what it finds.
//
// The child is this test program started again (fork, then exec of itself filtered to the
// current case), so it shares no thread or lock with the parent. In the child, the case calls
// runAsWriterChild first: it makes `dataRoot` the data root, arms the point, runs the writer
// and ends the process; the writer reports each commit it was told is done with
// acknowledge().
struct WriterRun {
    bool stopped = false;  // ended at the armed point
    int exitCode = -1;     // when it ended otherwise
    std::vector<std::string> acknowledged;
};

using Writer = std::function<void(const std::filesystem::path& dataRoot)>;

// In the parent: runs the current case again as a writer child on `dataRoot`, stopped at the
// `pass`-th pass of `point` (an empty point runs the writer to its end).
WriterRun runWriterChild(const std::filesystem::path& dataRoot, const std::string& point, int pass);
// In a writer child: runs `writer` as asked and ends the process. Elsewhere returns at once.
void runAsWriterChild(const Writer& writer);
void acknowledge(std::string_view what);

// Every point `writer` passes, each with its number of passes, in first-pass order: the writer
// runs once in this process on `dataRoot` while the points are recorded.
std::vector<std::pair<std::string, int>> stopPointsOf(const std::filesystem::path& dataRoot, const Writer& writer);

}  // namespace test
