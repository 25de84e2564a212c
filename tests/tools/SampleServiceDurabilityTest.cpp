#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/base/Settings.h"
#include "platform/gfx/Image.h"
#include "sample-service/SampleService.h"
#include "sample-service/ServiceState.h"
#include "support/TestEnv.h"
#include "support/WriterChild.h"

// What the sample service acknowledged is on the disk before the answer, and it never keeps
// more than it can read back. The syncs and renames the process makes are counted by wrapping
// the C library's own calls (this program's definitions come first).
namespace durability_test {

struct Calls {
    std::mutex mutex;
    std::vector<std::string> events;
    std::atomic<bool> recording{false};
    std::atomic<int> failingSyncs{0};  // the next n syncs while recording fail with EIO
};
Calls& calls() {
    static Calls instance;
    return instance;
}

std::string pathOf(int fd) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : "fd " + std::to_string(fd);
}

void record(std::string event) {
    std::lock_guard lock(calls().mutex);
    calls().events.push_back(std::move(event));
}

}  // namespace durability_test

extern "C" int fsync(int fd) {
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fsync"));
    auto& c = durability_test::calls();
    if (c.recording) {
        durability_test::record("sync " + durability_test::pathOf(fd));
        if (c.failingSyncs > 0) {
            --c.failingSyncs;
            errno = EIO;
            return -1;
        }
    }
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    using Real = int (*)(const char*, const char*);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "rename"));
    if (durability_test::calls().recording) durability_test::record(std::string("rename ") + from + " -> " + to);
    return real(from, to);
}

namespace durability_test {

namespace fs = std::filesystem;
using nlohmann::json;

std::string jpeg(int side) {
    const auto bytes = gfx::Image::filled(side, side, gfx::Color::fromRGB255(200, 90, 20)).jpegData(0.9);
    return std::string(bytes.begin(), bytes.end());
}

struct SampleDurability : ::testing::Test {
    fs::path folder = fs::weakly_canonical(test::tempDir() / "kept");
    fs::path stateFile = folder / "sample-service.state";
    fs::path sessionsFile;  // none unless a test sets one
    std::size_t maxStateBytes = 0;
    std::unique_ptr<sample::SampleService> service;
    std::unique_ptr<httplib::Client> client;
    std::string cookie;
    std::mutex logMutex;
    std::vector<std::string> logLines;

    void SetUp() override {
        fs::create_directories(folder);
        calls().events.clear();
    }
    void TearDown() override {
        calls().recording = false;
        calls().failingSyncs = 0;
        stop();
    }
    void start() {
        sample::ServiceOptions options{base::Settings::shared().resourcesRoot() / "sample", {}, "127.0.0.1", 0,
                                       [this](const std::string& line) {
                                           std::lock_guard lock(logMutex);
                                           logLines.push_back(line);
                                       },
                                       {}, stateFile};
        options.maxStateBytes = maxStateBytes;
        options.sessionsFile = sessionsFile;
        service = std::make_unique<sample::SampleService>(options);
        const auto started = service->start();
        ASSERT_TRUE(started.ok()) << started.message;
        client = std::make_unique<httplib::Client>("127.0.0.1", service->port());
        auto login = client->Post("/app/login", httplib::Params{{"value", json{{"username", "13800000000"}, {"password", "kiru2016"}}.dump()}});
        ASSERT_TRUE(login);
        cookie = login->get_header_value("Set-Cookie").substr(0, login->get_header_value("Set-Cookie").find(';'));
    }
    void stop() {
        client.reset();
        service.reset();
    }
    json post(const std::string& action, const json& value) {
        auto result = client->Post("/app/" + action, httplib::Headers{{"Cookie", cookie}}, httplib::Params{{"value", value.dump()}});
        return result ? json::parse(result->body, nullptr, false) : json();
    }
    json get(const std::string& action, const json& value) {
        auto result = client->Get("/app/" + action, httplib::Params{{"value", value.dump()}}, httplib::Headers{{"Cookie", cookie}});
        return result ? json::parse(result->body, nullptr, false) : json();
    }
    json publishComic(const std::string& picture) {
        auto result = client->Post("/app/post_singlepic2", httplib::Headers{{"Cookie", cookie}},
                                   httplib::MultipartFormDataItems{
                                       {"data", R"({"description":"留下来","title":"","keyword_id_list":[0,1],"theme_id":31})", "", ""},
                                       {"uploadfile", picture, "uploadfile.jpeg", "file"}});
        return result ? json::parse(result->body, nullptr, false) : json();
    }
    std::vector<std::string> recorded(const std::function<void()>& action) {
        {
            std::lock_guard lock(calls().mutex);
            calls().events.clear();
        }
        calls().recording = true;
        action();
        calls().recording = false;
        std::lock_guard lock(calls().mutex);
        return calls().events;
    }
    std::vector<std::string> log() {
        std::lock_guard lock(logMutex);
        return logLines;
    }
    json detail502() { return get("show_article_detail", {{"page", 0}, {"asc", 0}, {"article_id", 502}})["result"]; }
};

// Every file a write replaces: its temporary copy synced, renamed over it, its folder synced,
// all before the client has its answer; the state is replaced last, so it never names a
// picture that is not on the disk yet.
TEST_F(SampleDurability, AnAcknowledgedWriteIsOnTheDiskBeforeItsAnswer) {
    start();
    const std::string state = stateFile.string();
    const std::string pictures = state + ".pictures";
    struct Case {
        const char* what;
        std::function<json()> write;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"a like", [&] { return post("add_article_like", {{"article_id", 502}, {"status", 1}}); },
         {"sync " + state + ".tmp", "rename " + state + ".tmp -> " + state, "sync " + folder.string()}},
        {"a comment", [&] { return post("add_article_comment", {{"article_id", 502}, {"content", "存好了吗"}, {"to_user_id", 0}, {"to_comment_id", 0}}); },
         {"sync " + state + ".tmp", "rename " + state + ".tmp -> " + state, "sync " + folder.string()}},
        {"a published comic", [&] { return publishComic(jpeg(64)); },
         {"sync " + pictures + "/post_800001_1.jpg.tmp", "rename " + pictures + "/post_800001_1.jpg.tmp -> " + pictures + "/post_800001_1.jpg",
          "sync " + pictures, "sync " + state + ".tmp", "rename " + state + ".tmp -> " + state, "sync " + folder.string()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json answer;
        const auto events = recorded([&] { answer = c.write(); });
        EXPECT_EQ(answer["status"], true) << answer.dump();
        EXPECT_EQ(events, c.expected);
    }
    // A read keeps nothing and writes nothing.
    EXPECT_EQ(recorded([&] { detail502(); }), std::vector<std::string>{});
}

// A write the disk refuses is not acknowledged, and nothing of it stays in memory either: the
// next start would not have it.
TEST_F(SampleDurability, AWriteThatCannotBeSyncedIsRefusedAndNotShown) {
    start();
    const int likesBefore = detail502()["article"]["like_count"];
    calls().failingSyncs = 1;
    json answer;
    recorded([&] { answer = post("add_article_like", {{"article_id", 502}, {"status", 1}}); });
    EXPECT_EQ(answer["status"], false);
    EXPECT_EQ(answer["error"]["errno"], 500);
    EXPECT_EQ(answer["error"]["message"], "保存失败，这次的改动没有保存");
    EXPECT_EQ(detail502()["article"]["is_liked"], 0);
    EXPECT_EQ(detail502()["article"]["like_count"], likesBefore);
    EXPECT_FALSE(fs::exists(stateFile.string() + ".tmp"));
    bool said = false;
    for (const auto& line : log()) said = said || line.find("cannot write the state file") != std::string::npos;
    EXPECT_TRUE(said);

    // The disk is back: the same write is kept.
    EXPECT_EQ(post("add_article_like", {{"article_id", 502}, {"status", 1}})["status"], true);
    stop();
    start();
    EXPECT_EQ(detail502()["article"]["like_count"], likesBefore + 1);
}

// Comments until the state is full: the one that would take it past what the service reads
// back is refused, and everything acknowledged before it is still there after a restart.
TEST_F(SampleDurability, AWritePastWhatTheStateCanHoldIsRefusedAndTheRestOutlastsARestart) {
    maxStateBytes = 48 << 10;
    start();
    const int commentsBefore = detail502()["comment_count"];
    const std::string text(1500, 'a');
    int acknowledged = 0;
    json refused;
    for (int i = 0; i < 100 && refused.is_null(); ++i) {
        const json answer = post("add_article_comment", {{"article_id", 502}, {"content", text + std::to_string(i)}, {"to_user_id", 0}, {"to_comment_id", 0}});
        if (answer["status"] == true) ++acknowledged;
        else refused = answer;
    }
    ASSERT_FALSE(refused.is_null()) << "a hundred comments of 1.5 KB were all kept in 48 KiB";
    EXPECT_EQ(refused["error"]["errno"], 507);
    EXPECT_EQ(refused["error"]["message"], "样例服务保存的内容已满，这次的改动没有保存");
    EXPECT_GT(acknowledged, 10);
    EXPECT_LE(fs::file_size(stateFile), std::size_t(48) << 10);
    EXPECT_EQ(detail502()["comment_count"], commentsBefore + acknowledged) << "the refused comment is not shown";

    stop();
    start();
    EXPECT_EQ(detail502()["comment_count"], commentsBefore + acknowledged);
    EXPECT_FALSE(fs::exists(stateFile.string() + ".broken"));
    for (const auto& line : log()) EXPECT_EQ(line.find("not a state"), std::string::npos) << line;
}

// The write at start keeps the same limit as every later one: a compact state within the
// limit, which the service's own indented writing would take past it, is kept as it was read,
// and the next start still reads it.
TEST(SampleStateLimit, TheWriteAtStartKeepsTheLimitAndTheNextStartReadsTheState) {
    sample::ServiceState state;
    for (int i = 0; i < 40; ++i) {
        sample::Comment comment;
        comment.id = 900001 + i;
        comment.postId = 502;
        comment.userId = 10001;
        comment.content = "第" + std::to_string(i) + "条";
        comment.time = "2016-05-01 12:00:00";
        state.comments["502"].push_back(comment);
    }
    const std::string compact = sample::stateToJson(state).dump();
    const fs::path file = test::tempDir() / "compact.state";
    std::ofstream(file, std::ios::binary) << compact;
    const std::size_t limit = compact.size();
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        sample::StateStore store;
        store.setMaxBytes(limit);
        std::string message;
        ASSERT_TRUE(store.keepIn(file, message)) << message;
        EXPECT_FALSE(fs::exists(file.string() + ".broken")) << message;
        EXPECT_LE(fs::file_size(file), limit);
        EXPECT_EQ(store.state().comments.at("502").size(), 40u);
        EXPECT_NE(message.find("is kept as it was read"), std::string::npos) << message;
    }
}

// A write naming what the samples do not have (a group, a user, a topic, a comment, ...) is
// refused and keeps nothing, so the state cannot grow by made-up names.
TEST_F(SampleDurability, WritesNamingWhatDoesNotExistKeepNothing) {
    start();
    const auto stateBefore = fs::last_write_time(stateFile);
    const std::string textBefore = [&] {
        std::ifstream in(stateFile);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    struct Case {
        std::string action;
        json value;
        int errnum;
        std::string message;
    };
    const Case cases[] = {
        {"add_group_comment", {{"group_id", "424242"}, {"to_user_id", "0"}, {"to_comment_id", "0"}, {"content", "等更新"}}, 404, "漫画不存在"},
        {"add_group_like", {{"group_id", 424242}}, 404, "漫画不存在"},
        {"remove_group_like", {{"group_id", 424242}}, 404, "漫画不存在"},
        {"add_friend", {{"user_id", "424242"}, {"add", "1"}}, 404, "用户不存在"},
        {"add_user_blacklist", {{"user_id", "424242"}}, 404, "用户不存在"},
        {"report_user", {{"user_id", "424242"}, {"article_id", "0"}}, 404, "用户不存在"},
        {"add_article_comment", {{"article_id", 502}, {"content", "回复谁"}, {"to_user_id", 424242}, {"to_comment_id", 0}}, 404, "用户不存在"},
        {"add_article_comment", {{"article_id", 502}, {"content", "回复哪条"}, {"to_user_id", 0}, {"to_comment_id", 424242}}, 404, "评论不存在"},
        {"add_comment", {{"article_id", "2051"}, {"content", "回复哪条"}, {"to_uid", "0"}, {"to_comment_id", "424242"}}, 404, "评论不存在"},
        {"download_exp_cat", {{"exp_cat_id", "424242"}}, 404, "表情包不存在"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action + " " + c.value.dump());
        const json answer = post(c.action, c.value);
        EXPECT_EQ(answer["error"]["errno"], c.errnum) << answer.dump();
        EXPECT_EQ(answer["error"]["message"], c.message);
    }
    EXPECT_EQ(post("tj_recommend_banner", {{"id", 424242}})["result"], false) << "an unknown banner is not counted";
    auto publish = [&](const std::string& form, const std::string& part, std::int64_t topic, std::int64_t activity) {
        httplib::MultipartFormDataItems items;
        if (form == "post_singlepic2") {
            items = {{"data", R"({"description":"哪个话题","title":"","keyword_id_list":[0,1],"theme_id":)" + std::to_string(topic) + "}", "", ""},
                     {part, jpeg(32), "uploadfile.jpeg", "file"}};
        } else {
            items = {{"description", "哪个活动", "", ""}, {"file_count", "1", "", ""}, {"hd_id", std::to_string(activity), "", ""},
                     {"theme_id", std::to_string(topic), "", ""}, {part, jpeg(32), "uploadfile1.jpeg", "image/jpeg"}};
        }
        auto result = client->Post("/app/" + form, httplib::Headers{{"Cookie", cookie}}, items);
        return result ? json::parse(result->body, nullptr, false) : json();
    };
    EXPECT_EQ(publish("post_singlepic2", "uploadfile", 424242, 0)["error"]["message"], "话题不存在");
    EXPECT_EQ(publish("add_mult_article", "uploadfile1", 424242, 0)["error"]["message"], "话题不存在");
    EXPECT_EQ(publish("add_mult_article", "uploadfile1", 31, 424242)["error"]["message"], "活动不存在");

    std::ifstream in(stateFile);
    std::ostringstream now;
    now << in.rdbuf();
    EXPECT_EQ(now.str(), textBefore) << "nothing was kept";
    EXPECT_EQ(fs::last_write_time(stateFile), stateBefore);
    EXPECT_TRUE(fs::is_empty(stateFile.string() + ".pictures")) << "no picture of a refused post stays";
}

// The service stopped at every step of its file writes (as a kill would stop it; under
// tools/power-cut/power-cut.sh, a power cut right after): what it acknowledged is in the state
// it reads at the next start, which is never set aside as broken.
TEST(SampleStateKill, NoAcknowledgedWriteIsLostAndTheStateIsNeverSetAside) {
    test::KillCase killCase;
    killCase.writer = [](const fs::path& root) {
        // A small sample folder of its own: the account, a post and a topic.
        fs::create_directories(root / "sample");
        std::ofstream(root / "sample" / "sample-service.json") << R"({"account":{"phone":"13800000000","password":"kiru2016","uid":10001,"nickname":"漫画小新"}})";
        std::ofstream(root / "sample" / "login.json") << R"({"status":true,"result":{"uid":10001,"nickname":"漫画小新"},"error":null})";
        std::ofstream(root / "sample" / "list_theme_main.json") << R"({"status":true,"result":{"theme_list":[{"theme_id":31,"name":"每日一画","article_count":3}]},"error":null})";
        std::ofstream(root / "sample" / "list_recommend_article.json")
            << R"({"status":true,"result":[{"article_id":502,"user_id":10003,"nickname":"阿喵","like_count":3,"comment_count":0,"is_liked":0,"article":{}}],"error":null})";
        fs::create_directories(root / "kept");
        sample::SampleService service(sample::ServiceOptions{root / "sample", {}, "127.0.0.1", 0, [](const std::string&) {}, {},
                                                             root / "kept" / "sample-service.state"});
        if (!service.start().ok()) return;
        httplib::Client client("127.0.0.1", service.port());
        auto login = client.Post("/app/login", httplib::Params{{"value", json{{"username", "13800000000"}, {"password", "kiru2016"}}.dump()}});
        if (!login) return;
        const httplib::Headers cookie{{"Cookie", login->get_header_value("Set-Cookie").substr(0, login->get_header_value("Set-Cookie").find(';'))}};
        auto kept = [](const httplib::Result& result) { return result && json::parse(result->body, nullptr, false).value("status", json()) == true; };
        if (kept(client.Post("/app/add_article_like", cookie, httplib::Params{{"value", json{{"article_id", 502}, {"status", 1}}.dump()}}))) {
            test::acknowledge("like");
        }
        for (int i = 1; i <= 2; ++i) {
            const json comment = {{"article_id", 502}, {"content", "第" + std::to_string(i) + "条"}, {"to_user_id", 0}, {"to_comment_id", 0}};
            if (kept(client.Post("/app/add_article_comment", cookie, httplib::Params{{"value", comment.dump()}}))) {
                test::acknowledge("comment " + std::to_string(i));
            }
        }
        const auto published = client.Post("/app/post_singlepic2", cookie,
                                           httplib::MultipartFormDataItems{
                                               {"data", R"({"description":"断电也在","title":"","keyword_id_list":[0,1],"theme_id":31})", "", ""},
                                               {"uploadfile", jpeg(48), "uploadfile.jpeg", "file"}});
        if (kept(published)) test::acknowledge("comic");
    };
    killCase.check = [](const test::KillRun& run) {
        const fs::path file = run.root / "kept" / "sample-service.state";
        if (run.acknowledged.empty() && !fs::exists(file)) return;  // stopped before the first state was written
        sample::StateStore store;
        std::string message;
        ASSERT_TRUE(store.keepIn(file, message));
        EXPECT_EQ(message, "") << "the state was set aside";
        EXPECT_FALSE(fs::exists(file.string() + ".broken"));
        const sample::ServiceState& state = store.state();
        const std::set<std::string> acknowledged(run.acknowledged.begin(), run.acknowledged.end());
        if (acknowledged.count("like")) {
            const sample::AccountState* account = state.findAccount(10001);
            ASSERT_TRUE(account);
            EXPECT_EQ(account->votes.at("502"), 1);
        }
        std::set<std::string> comments;
        if (auto it = state.comments.find("502"); it != state.comments.end()) {
            for (const auto& comment : it->second) comments.insert(comment.content);
        }
        for (int i = 1; i <= 2; ++i) {
            if (acknowledged.count("comment " + std::to_string(i))) {
                EXPECT_TRUE(comments.count("第" + std::to_string(i) + "条")) << i;
            }
        }
        if (acknowledged.count("comic")) {
            ASSERT_EQ(state.published.size(), 1u);
            ASSERT_EQ(state.published.front().pictures.size(), 1u);
            EXPECT_TRUE(store.picture(state.published.front().pictures.front().name)) << "the picture the state names is there";
        }
    };
    // Each file the writes replace, stopped after its temporary copy was synced and after its rename.
    test::runKillCase(killCase, 6);
}

// The sample service program of this build (beside this test program's folder).
fs::path durabilityServiceProgram() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path() / "tools" / "sample-service" / "sample-service";
}

std::string durabilityText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each service writes its whole state (and its sessions) from its own memory: two on one file
// and the last writer wins, one's likes gone at the next start. A second service on the state
// or the sessions file of a running one refuses to start (the program with exit code 3) and
// writes nothing there; the first one's changes are all read back after it stopped.
TEST_F(SampleDurability, ASecondServiceOnTheFilesOfARunningOneRefusesAndTheFirstKeepsItsChanges) {
    sessionsFile = folder / "sample-service.sessions";
    start();
    ASSERT_EQ(post("add_like", {{"article_id", "502"}})["status"], true);
    const std::string state = durabilityText(stateFile);
    const std::string sessions = durabilityText(sessionsFile);

    struct Second {
        const char* what;
        fs::path sessions, state;
        fs::path inUse;
    };
    const Second seconds[] = {
        {"the same state", folder / "other.sessions", stateFile, stateFile},
        {"the same sessions", sessionsFile, folder / "other.state", sessionsFile},
        {"both", sessionsFile, stateFile, sessionsFile},
    };
    for (const Second& second : seconds) {
        SCOPED_TRACE(second.what);
        sample::SampleService other(
            sample::ServiceOptions{base::Settings::shared().resourcesRoot() / "sample", {}, "127.0.0.1", 0, [](const std::string&) {}, second.sessions, second.state});
        const auto started = other.start();
        EXPECT_EQ(started.status, sample::StartStatus::InUse);
        EXPECT_EQ(started.message, second.inUse.string() + " is in use by another sample service (it holds " + second.inUse.string() +
                                       ".lock); stop that one, or give this one a file of its own");
        // (A service that does start would wait for a stop signal: the timeout only ends such a run.)
        const std::string command = "timeout 20 '" + durabilityServiceProgram().string() + "' --port 0 --sessions '" + second.sessions.string() +
                                    "' --state '" + second.state.string() + "' > '" + (folder / "program.out").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status << durabilityText(folder / "program.out");
        EXPECT_EQ(durabilityText(folder / "program.out"), "sample-service: " + started.message + "\n");
    }
    EXPECT_EQ(durabilityText(stateFile), state) << "written by another service";
    EXPECT_EQ(durabilityText(sessionsFile), sessions) << "written by another service";
    EXPECT_FALSE(fs::exists(folder / "other.state"));

    // The first one goes on, and once it stopped its files are free: all it kept is read back.
    ASSERT_EQ(post("add_like", {{"article_id", "503"}})["status"], true);
    stop();
    start();
    std::set<std::int64_t> liked;
    const json feed = get("list_recommend_article", {{"page", 0}});
    for (const auto& row : feed["result"]) {
        if (row["is_liked"] == 1) liked.insert(row["article_id"].get<std::int64_t>());
    }
    EXPECT_EQ(liked, (std::set<std::int64_t>{502, 503}));
}

}  // namespace durability_test
