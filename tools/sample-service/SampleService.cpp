/*
 * Runs a sample copy of the community app's backend on 127.0.0.1. route sorts each request by path
 * into one of five kinds: pictures, zip packages, a WeChat token exchange, HTML pages, or "/app/"
 * actions. An action goes through login, logout and session checks first. After that it becomes
 * either a write or a read. A write runs against the shared state under its lock and is then saved
 * or put back. A read answers from the state when it can, otherwise from the sample reply files,
 * and is then passed through layOver. start must run once, in order: load settings, take the file
 * locks, scan sizes and the catalogue, bind, then launch the listen thread; stop ends it.
 */
#include "sample-service/SampleService.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <charconv>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/gfx/Image.h"
#include "sample-service/ArtWork.h"
#include "sample-service/DeclaredSizes.h"
#include "sample-service/FileLock.h"
#include "sample-service/PackageZip.h"
#include "sample-service/ReplyFolder.h"
#include "sample-service/SessionStore.h"
#include "sample-service/Catalogue.h"
#include "sample-service/Reads.h"
#include "sample-service/ServiceState.h"
#include "sample-service/Values.h"
#include "sample-service/World.h"
#include "sample-service/Writes.h"

namespace sample {
namespace service_detail {

namespace fs = std::filesystem;
using nlohmann::json;

// The community service labels its JSON replies "text/html", and the upload readers accept
// nothing else.
constexpr const char* kReplyType = "text/html; charset=utf-8";
// Drawn pictures kept in memory; when the cache holds this many it is cleared whole rather than
// trimmed one at a time.
constexpr size_t kMaxPictureCache = 256;
// 8 MiB (8 << 20 = 8,388,608 bytes): readFile gives nothing for a larger file, whether settings or
// a sample picture.
constexpr size_t kMaxSampleFileBytes = 8u << 20;

// One answer as route copies it into httplib's response: status, body, a content type that is the
// JSON reply type unless set, and extra headers such as Set-Cookie.
struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = kReplyType;
    std::vector<std::pair<std::string, std::string>> headers;
};

// The success shape of every JSON reply: status true, the result, and a null error.
json envelope(json result) { return json{{"status", true}, {"result", std::move(result)}, {"error", nullptr}}; }

// The failure shape: status false, a null result, and an error with errno and message; errno is
// not the HTTP status, which jsonReply leaves at 200.
json refusal(int errnum, std::string_view message) {
    return json{{"status", false}, {"result", nullptr}, {"error", {{"errno", errnum}, {"message", message}}}};
}

// Compact dump (indent -1) with the replace handler, so invalid UTF-8 in a string becomes a
// replacement character instead of making dump throw.
std::string dumpJson(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

Reply jsonReply(const json& value) {
    Reply reply;
    reply.body = dumpJson(value);
    return reply;
}

// substr clamps to the text's length, so a text shorter than the prefix just compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Splits on '&', then each segment at its first '='; a segment with no '=' is a name with an empty
// value, and empty segments are skipped. Both halves are URL-decoded with '+' read as a space, so
// "a=1&&b+c" gives (a, 1) and ("b c", "").
std::vector<std::pair<std::string, std::string>> decodeFormText(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t pos = 0;
    // Loops while pos <= size so a trailing segment after the last '&' is visited; pos = end + 1
    // past the size ends it.
    while (pos <= text.size()) {
        size_t end = text.find('&', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string segment(text.substr(pos, end - pos));
        if (!segment.empty()) {
            size_t eq = segment.find('=');
            std::string name = eq == std::string::npos ? segment : segment.substr(0, eq);
            std::string value = eq == std::string::npos ? std::string() : segment.substr(eq + 1);
            out.emplace_back(httplib::detail::decode_url(name, true), httplib::detail::decode_url(value, true));
        }
        pos = end + 1;
    }
    return out;
}

// "value" from the form body, a multipart field or the query, in that order.
std::optional<std::string> valueTextOf(const httplib::Request& req) {
    // startsWith lets a charset parameter follow the type.
    if (startsWith(req.get_header_value("Content-Type"), "application/x-www-form-urlencoded")) {
        for (auto& [name, value] : decodeFormText(req.body)) {
            if (name == "value") return value;
        }
    }
    if (req.is_multipart_form_data()) {
        auto it = req.files.find("value");
        if (it != req.files.end()) return it->second.content;
    }
    // The query is cut from the raw target, so a POST's query still counts when its body had no
    // "value".
    if (size_t q = req.target.find('?'); q != std::string::npos) {
        for (auto& [name, value] : decodeFormText(std::string_view(req.target).substr(q + 1))) {
            if (name == "value") return value;
        }
    }
    return std::nullopt;
}

// Relative "/"-separated name with no empty, "." or ".." parts, backslashes or control
// characters: it stays inside the folder it is looked up in.
bool isSafeRelative(std::string_view name) {
    // An empty name, or one over 255 bytes, is refused outright.
    if (name.empty() || name.size() > 255) return false;
    size_t pos = 0;
    while (pos <= name.size()) {
        size_t end = name.find('/', pos);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(pos, end - pos);
        // An empty part also catches a leading, trailing or doubled '/': "/a", "a/" and "a//b" all
        // fail.
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '\\') return false;
        }
        pos = end + 1;
    }
    return true;
}

// Client text for log lines: at most 300 bytes, control characters turned into '?', so one
// request's text cannot split a log line.
std::string printable(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 300)) out.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c);
    return out;
}

// The size is checked before opening, so a missing file or one over kMaxSampleFileBytes gives
// nothing; otherwise the whole file is read in binary.
std::optional<std::string> readFile(const fs::path& file) {
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    if (ec || size > kMaxSampleFileBytes) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

}  // namespace service_detail

using namespace service_detail;

// The service behind SampleService: settings, the reply folder, the sample account, the server and
// its thread, sessions, saved state and the picture cache. Handlers run on httplib's threads, so
// shared parts go through store.lock(), pictureMutex or logMutex.
struct SampleService::Impl {
    ServiceOptions options;
    // The constructor's initializer replaces this with options.root; it works because options is
    // declared above folder and so is built first.
    ReplyFolder folder{fs::path()};
    // Filled by loadSettings: phone, password, uid (10001 when absent) and nickname.
    Account account;
    // The default, replaced by the settings' "sessionCookie" when that is a single valid segment.
    std::string cookieName = "ZGBSESSION";

    httplib::Server server;
    std::thread listenThread;
    // True only after a successful start; stop swaps it back to false, so a second stop or the
    // destructor does nothing.
    std::atomic<bool> started{false};
    // Marks that start got past the settings; any later start is refused, even if that one failed
    // afterwards.
    bool used = false;
    // The port really bound, chosen by the system when options.port is 0; base() builds every
    // address from it, so it is 0 before binding.
    int port = 0;

    SessionStore sessions;
    StateStore store;
    // The files this service alone writes, held for its life.
    FileLock sessionsLock;
    FileLock stateLock;
    // Read once at start, when the service's address is known.
    Catalogue catalogue;

    // Guards only the pictures cache, never the state.
    std::mutex pictureMutex;
    std::map<std::string, EncodedPicture> pictures;
    // Read once at start; the replies' declared picture sizes.
    DeclaredSizes declaredSizes;

    std::mutex logMutex;

    explicit Impl(ServiceOptions o) : options(std::move(o)), folder(options.root) {}

    // Every "{{base}}" in replies and pages, and the catalogue's addresses, come from this string.
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }
    // Without a settings file in the options, "sample-service.json" in the root is used.
    fs::path settingsPath() const {
        return options.settingsFile.empty() ? options.root / "sample-service.json" : options.settingsFile;
    }

    StartResult loadSettings();
    void log(const std::string& line);
    void route(const httplib::Request& req, httplib::Response& res);
    Reply action(const std::string& name, const httplib::Request& req);
    Reply read(const std::string& name, const json& value, std::optional<std::int64_t> viewer);
    Reply write(const WriteAction& action, const json& value, const std::string& valueText, const httplib::Request& req,
                std::optional<std::int64_t> viewer);
    Reply unknown(const std::string& name);
    json sampleReply(const std::string& name, const json& value) const;
    World world(std::optional<std::int64_t> viewer);  // with the state's lock held
    Reply picture(const std::string& key);
    std::pair<int, int> pictureSize(const std::string& key) const;
    gfx::Image pictureImage(const std::string& key);
    std::optional<EncodedPicture> drawnPicture(const std::string& key);
    Reply package(const std::string& name);
    Reply page(const std::string& name);
    Reply weChatToken(const httplib::Request& req);

    std::optional<std::int64_t> sessionUser(const httplib::Request& req, std::vector<std::string>* tokens = nullptr);
    std::string sessionCookie(std::int64_t uid);
    Reply login(const std::string& name, const json& value);
    Reply logout(const httplib::Request& req);
};

// Parsing never throws (allow_exceptions false), so broken JSON shows up as a missing "account".
// phone and password must both be non-empty strings; a nickname that is not a string becomes
// empty.
StartResult SampleService::Impl::loadSettings() {
    const fs::path file = settingsPath();
    auto text = readFile(file);
    if (!text) return {StartStatus::BadSettings, "cannot read the settings file " + file.string()};
    json settings = json::parse(*text, nullptr, false);
    const json* acc = settings.is_object() && settings.contains("account") ? &settings["account"] : nullptr;
    if (!acc || !acc->is_object() || !acc->value("phone", json()).is_string() || !acc->value("password", json()).is_string()) {
        return {StartStatus::BadSettings,
                "the settings file " + file.string() + " needs \"account\" with a \"phone\" and a \"password\""};
    }
    account.phone = (*acc)["phone"].get<std::string>();
    account.password = (*acc)["password"].get<std::string>();
    account.uid = values::integer(acc->value("uid", json(10001)));
    const json nickname = acc->value("nickname", json(""));
    account.nickname = nickname.is_string() ? nickname.get<std::string>() : std::string();
    if (account.phone.empty() || account.password.empty()) {
        return {StartStatus::BadSettings, "the sample account in " + file.string() + " has an empty phone or password"};
    }
    // The name must pass isValidAction and hold no '/', so it is one segment of letters, digits,
    // '_' and '-'; anything else keeps the default.
    if (auto name = settings.value("sessionCookie", json()); name.is_string() && ReplyFolder::isValidAction(name.get<std::string>()) &&
                                                            name.get<std::string>().find('/') == std::string::npos) {
        cookieName = name.get<std::string>();
    }
    return {};
}

// A caller's log callback takes every line and must cope with calls from several threads; only the
// stdout fallback is serialized by logMutex.
void SampleService::Impl::log(const std::string& line) {
    if (options.log) {
        options.log(line);
        return;
    }
    std::lock_guard lock(logMutex);
    std::cout << line << std::endl;
}

void SampleService::Impl::route(const httplib::Request& req, httplib::Response& res) {
    const std::string& path = req.path;
    Reply reply;
    std::string_view rest = path;
    const bool app = startsWith(rest, "/app/");
    // Dropping four characters of "/app/" leaves the '/', so rest begins with '/' for both kinds
    // of path.
    if (app) rest.remove_prefix(4);  // keeps the "/"
    // relative loses that leading '/': "/app/pictures/a.png" gives "pictures/a.png", and an empty
    // rest stays empty.
    std::string_view relative = rest.substr(rest.empty() ? 0 : 1);

    if (ArtWork::isPictureName(relative) && isSafeRelative(relative)) {
        // "pictures/x.jpg" and a bare "x.jpg" reach the same key; 9 is the length of "pictures/".
        std::string_view key = startsWith(relative, "pictures/") ? relative.substr(9) : relative;
        reply = req.method == "GET" || req.method == "HEAD" ? picture(std::string(key)) : Reply{405, "", "text/plain"};
    } else if (startsWith(relative, "packages/") && relative.size() > 13 && relative.substr(relative.size() - 4) == ".zip") {
        reply = req.method == "GET" || req.method == "HEAD"
                    ? package(std::string(relative.substr(9, relative.size() - 13)))
                    : Reply{405, "", "text/plain"};
    } else if (!app && relative == "sns/oauth2/access_token") {
        reply = weChatToken(req);
    } else if (!app && relative.ends_with(".html") && isSafeRelative(relative)) {
        reply = req.method == "GET" || req.method == "HEAD" ? page(std::string(relative)) : Reply{405, "", "text/plain"};
    } else if (app) {
        reply = action(std::string(relative), req);
        // With options.hostile set, each successful JSON action reply is passed through
        // hostileReplyText; a body that does not parse to an object, such as a broken sample, goes
        // out unchanged.
        if (options.hostile && reply.status == 200 && reply.contentType == kReplyType) {
            json answer = json::parse(reply.body, nullptr, false);
            if (answer.is_object()) reply.body = hostileReplyText(*options.hostile, answer);
        }
    } else {
        reply = Reply{404, "not found", "text/plain"};
    }
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) res.set_header(name, value);
    res.set_content(reply.body, reply.contentType);
}

// Gathers every Cookie header; the first token of cookieName that sessions knows gives the user.
// When tokens is given, every such token, known or not, is collected so logout can close them all.
std::optional<std::int64_t> SampleService::Impl::sessionUser(const httplib::Request& req, std::vector<std::string>* tokens) {
    std::vector<std::string> headers;
    for (size_t i = 0, n = req.get_header_value_count("Cookie"); i < n; ++i) headers.push_back(req.get_header_value("Cookie", i));
    std::optional<std::int64_t> uid;
    for (const auto& token : SessionStore::cookieValues(headers, cookieName)) {
        if (!uid) uid = sessions.find(token);
        if (tokens) tokens->push_back(token);
    }
    return uid;
}

// The sample file's reply for World's callbacks: null when there is no file, when the file is the
// settings, when it cannot be read or when it does not parse. A page past the last is emptied as
// in read.
json SampleService::Impl::sampleReply(const std::string& name, const json& value) const {
    auto file = folder.find(name, value);
    std::error_code ec;
    // The settings hold the sample password: never a reply, even when they sit among them.
    if (!file || fs::equivalent(*file, settingsPath(), ec)) return nullptr;
    auto text = ReplyFolder::read(*file, base());
    if (!text) return nullptr;
    json parsed = json::parse(*text, nullptr, false);
    if (parsed.is_discarded()) return json();
    if (ReplyFolder::isPastTheLastPage(*file, value)) ReplyFolder::emptyPage(parsed);
    return parsed;
}

// Built per request over the live state, so callers must hold store.lock() while using it, as
// read, write and login do. Its callbacks lead back into log, sampleReply and sessionCookie.
World SampleService::Impl::world(std::optional<std::int64_t> viewer) {
    return World{store.state(),
                 store,
                 catalogue,
                 account,
                 base(),
                 viewer,
                 [this](const std::string& line) { log(line); },
                 [this](const std::string& name, const json& value) { return sampleReply(name, value); },
                 [this](std::int64_t uid) { return sessionCookie(uid); }};
}

// Each call opens a fresh session for uid; earlier ones stay open.
std::string SampleService::Impl::sessionCookie(std::int64_t uid) { return cookieName + "=" + sessions.open(uid) + "; Path=/; HttpOnly"; }

// Logs through printable and answers errno 404 inside an HTTP 200 JSON reply.
Reply SampleService::Impl::unknown(const std::string& name) {
    log("sample-service: no answer for the action \"" + printable(name) + "\"");
    return jsonReply(refusal(404, "未知的请求"));
}

// The order matters: the name is checked first, then "value" is parsed. login, login_provider and
// logout are handled before any session is read; check_login answers 1 or -1, and
// get_current_user_info needs a session. After those, a write action if one has the name, else a
// read.
Reply SampleService::Impl::action(const std::string& name, const httplib::Request& req) {
    if (!ReplyFolder::isValidAction(name)) return unknown(name);
    json value;
    const std::string valueText = valueTextOf(req).value_or("");
    // A missing or empty value stays null, and text that is not JSON becomes null too, so no
    // handler ever sees a discarded value.
    if (!valueText.empty()) {
        value = json::parse(valueText, nullptr, false);
        if (value.is_discarded()) value = nullptr;
    }
    if (name == "login" || name == "login_provider") return login(name, value);
    if (name == "logout") return logout(req);
    const auto viewer = sessionUser(req);
    if (name == "check_login") return jsonReply(envelope(viewer ? 1 : -1));
    if (name == "get_current_user_info" && !viewer) return jsonReply(refusal(401, "用户未登录"));
    if (const WriteAction* write = findWriteAction(name)) return this->write(*write, value, valueText, req, viewer);
    return read(name, value, viewer);
}

Reply SampleService::Impl::write(const WriteAction& action, const json& value, const std::string& valueText, const httplib::Request& req,
                                 std::optional<std::int64_t> viewer) {
    if (action.needsSignIn && !viewer) return jsonReply(refusal(401, "用户未登录"));
    Upload upload;
    if (req.is_multipart_form_data()) {
        // A part with a file name is an uploaded file, kept in order; one without is a plain field
        // keyed by its name, where a later part of the same name overwrites an earlier one.
        for (const auto& [part, data] : req.files) {
            if (data.filename.empty()) upload.fields[part] = data.content;
            else upload.files.emplace_back(part, data.content);
        }
    }
    // A value that is not an object (null, a list, a number) reaches the handler as an empty
    // object.
    const json noValue = json::object();
    WriteReply reply;
    {
        // The lock is held from the snapshot through the save or the rollback, so no other read or
        // write sees a half-done change.
        auto lock = store.lock();
        // What a refused write touched is put back whole, so it keeps nothing; an accepted one
        // is answered only once it is on the disk and would be read back at the next start.
        ServiceState before = store.state();
        // Drains the names recorded so far, so the call after the handler returns only those of
        // this write.
        store.takeStoredNames();
        World here = world(viewer);
        std::vector<std::string> opened;  // sessions of accounts the write made
        // Replaces World's session opener, so sessions opened by this write are recorded and
        // closed again if it is put back.
        here.openSession = [this, &opened](std::int64_t uid) {
            opened.push_back(sessions.open(uid));
            return cookieName + "=" + opened.back() + "; Path=/; HttpOnly";
        };
        reply = action.handle(here, WriteRequest{value.is_object() ? value : noValue, valueText, upload});
        SaveResult saved = SaveResult::Saved;
        std::string why;
        // Saved only when the handler reports a change; an unchanged write keeps saved as Saved
        // but is still put back below.
        if (reply.changed) saved = store.save(&why);
        if (!reply.changed || saved != SaveResult::Saved) {
            store.state() = std::move(before);
            store.removePictures(store.takeStoredNames());
            for (const auto& token : opened) sessions.close(token);
        }
        // A failed save replaces the handler's reply with empty headers, so no Set-Cookie goes out
        // for a session just closed.
        if (saved == SaveResult::TooLarge) {
            log("sample-service: " + std::string(action.name) + " refused: " + why);
            reply = WriteReply{refusal(507, "样例服务保存的内容已满，这次的改动没有保存"), {}, false};
        } else if (saved == SaveResult::Failed) {
            log("sample-service: cannot write the state file " + store.file().string() + " (" + why + "); " + action.name + " refused");
            reply = WriteReply{refusal(500, "保存失败，这次的改动没有保存"), {}, false};
        }
    }
    Reply out = jsonReply(reply.body);
    out.headers = std::move(reply.headers);
    return out;
}

// The lock is held for the whole read, sample file included, so a read never sees a write half
// done.
Reply SampleService::Impl::read(const std::string& name, const json& value, std::optional<std::int64_t> viewer) {
    auto lock = store.lock();
    World here = world(viewer);
    // A reply built from the state comes first; the sample file is read only when the state gives
    // none.
    if (auto answer = answerFromState(here, name, value)) {
        layOver(here, name, value, *answer);
        return jsonReply(*answer);
    }
    auto file = folder.find(name, value);
    std::error_code ec;
    if (!file || fs::equivalent(*file, settingsPath(), ec)) return unknown(name);
    auto text = ReplyFolder::read(*file, base());
    // An unreadable file is an HTTP 500 in plain text, unlike a missing one, which is the unknown
    // action.
    if (!text) return Reply{500, "cannot read the sample reply", "text/plain"};
    json parsed = json::parse(*text, nullptr, false);
    if (parsed.is_discarded()) {
        // Served as written: a broken reply is a sample of its own.
        Reply reply;
        reply.body = std::move(*text);
        return reply;
    }
    // The samples end a paged list with an empty page; every page after it is empty too.
    if (ReplyFolder::isPastTheLastPage(*file, value)) ReplyFolder::emptyPage(parsed);
    // layOver gets an empty object in place of a null value.
    layOver(here, name, value.is_null() ? json::object() : value, parsed);
    return jsonReply(parsed);
}

// A phone login checks the password (the sample account's, or one a reset or a registration
// set); a login through WeChat, Weibo or QQ has a token the service cannot check, and signs in
// the sample account, as its sample reply says.
Reply SampleService::Impl::login(const std::string& name, const json& value) {
    // The name is "username" for a phone login and "token" for login_provider; a value that is not
    // an object leaves both null.
    const json username = value.is_object() ? value.value(name == "login" ? "username" : "token", json()) : json();
    const json password = value.is_object() ? value.value("password", json()) : json();
    if (name == "login_provider" && (!username.is_string() || username.get_ref<const std::string&>().empty())) {
        return jsonReply(refusal(1005, "登录失败"));
    }
    if (name == "login" && (!username.is_string() || !password.is_string())) return jsonReply(refusal(1001, "手机号或密码错误"));
    auto lock = store.lock();
    const ServiceState& state = store.state();
    std::optional<std::int64_t> uid;
    std::string phone;
    if (name == "login_provider") {
        uid = account.uid;
        phone = account.phone;
    } else if (username == account.phone) {
        // A password kept in the state for the sample phone replaces the one in the settings.
        auto changed = state.passwords.find(account.phone);
        if (password == (changed == state.passwords.end() ? account.password : changed->second)) uid = account.uid;
        phone = account.phone;
    } else {
        // Every registered account is checked; if several share the phone and password, the last
        // one wins.
        for (const auto& registered : state.registered) {
            if (username == registered.phone && password == registered.password) {
                uid = registered.uid;
                phone = registered.phone;
            }
        }
    }
    if (!uid) return jsonReply(refusal(1001, "手机号或密码错误"));
    World here = world(uid);
    // The sample account gets its sample reply when that parses to an object; any other account,
    // or no such reply, gets an envelope of accountRecord.
    json reply = *uid == account.uid ? sampleReply(name, value) : json();
    if (!reply.is_object()) reply = envelope(accountRecord(here, *uid, phone));
    // layOver is called with "login" even for login_provider, so both are completed alike.
    layOver(here, "login", value, reply);
    Reply out = jsonReply(reply);
    // Each successful login opens a new session without closing earlier ones.
    out.headers.emplace_back("Set-Cookie", sessionCookie(*uid));
    return out;
}

// Closes every token of the cookie name the request carries and clears the cookie with Max-Age=0;
// it answers success even with no session.
Reply SampleService::Impl::logout(const httplib::Request& req) {
    std::vector<std::string> tokens;
    sessionUser(req, &tokens);
    for (const auto& token : tokens) sessions.close(token);
    Reply reply = jsonReply(envelope(1));
    reply.headers.emplace_back("Set-Cookie", cookieName + "=; Path=/; Max-Age=0; HttpOnly");
    return reply;
}

// Looks in order at uploads in the state, sample files under "pictures", the cache, and last draws
// one; only a drawn picture is cached.
Reply SampleService::Impl::picture(const std::string& key) {
    Reply reply;
    // Pictures the app uploaded (published posts, avatars).
    if (auto stored = store.picture(key)) {
        reply.body = std::move(*stored);
        // An upload counts as PNG only with a lowercase ".png"; sample files below also accept
        // ".PNG".
        reply.contentType = key.ends_with(".png") ? "image/png" : "image/jpeg";
        return reply;
    }
    std::error_code ec;
    // key has already passed isSafeRelative in route, so the path stays under "pictures".
    const fs::path file = options.root / "pictures" / fs::path(key);
    if (fs::is_regular_file(file, ec)) {
        if (auto bytes = readFile(file)) {
            reply.body = std::move(*bytes);
            reply.contentType = key.ends_with(".png") || key.ends_with(".PNG") ? "image/png" : "image/jpeg";
            return reply;
        }
    }
    {
        // The mutex is let go before drawing, so two requests may draw the same picture; emplace
        // keeps whichever is stored first.
        std::lock_guard lock(pictureMutex);
        if (auto it = pictures.find(key); it != pictures.end()) {
            reply.body.assign(it->second.bytes.begin(), it->second.bytes.end());
            reply.contentType = it->second.contentType;
            return reply;
        }
    }
    auto drawn = drawnPicture(key);
    if (!drawn) return Reply{404, "not found", "text/plain"};
    reply.body.assign(drawn->bytes.begin(), drawn->bytes.end());
    reply.contentType = drawn->contentType;
    std::lock_guard lock(pictureMutex);
    // Past kMaxPictureCache entries the whole cache is dropped.
    if (pictures.size() >= kMaxPictureCache) pictures.clear();
    pictures.emplace(key, std::move(*drawn));
    return reply;
}

// What a reply declares for the picture; for a picture whose thumbnail alone a reply sizes,
// twice its thumbnail (its longer side at most 2048), so the thumbnail is the picture made
// smaller in its proportions; else what its name says.
std::pair<int, int> SampleService::Impl::pictureSize(const std::string& key) const {
    if (auto declared = declaredSizes.find(key)) return *declared;
    const size_t dot = key.rfind('.');
    if (dot != std::string::npos) {
        // The thumbnail name puts "_t" before the last dot: "a.jpg" is looked up as "a_t.jpg".
        if (auto thumbnail = declaredSizes.find(key.substr(0, dot) + "_t" + key.substr(dot))) {
            const double longer = std::max(thumbnail->first, thumbnail->second);
            const double factor = std::min(2.0, 2048.0 / longer);
            return {static_cast<int>(std::lround(thumbnail->first * factor)),
                    static_cast<int>(std::lround(thumbnail->second * factor))};
        }
    }
    // ArtWork::sizeFor fills width and height from the key and its kind.
    int width = 0, height = 0;
    ArtWork::sizeFor(key, ArtWork::kindFor(key), width, height);
    return {width, height};
}

// The picture a thumbnail is made from, as the app would be served it: an upload, a sample
// file, or drawn at its size.
gfx::Image SampleService::Impl::pictureImage(const std::string& key) {
    if (auto stored = store.picture(key)) return gfx::Image::fromData(*stored);
    std::error_code ec;
    const fs::path file = options.root / "pictures" / fs::path(key);
    if (fs::is_regular_file(file, ec)) {
        if (auto bytes = readFile(file)) return gfx::Image::fromData(*bytes);
    }
    const auto [width, height] = pictureSize(key);
    const bool png = key.ends_with(".png") || key.ends_with(".PNG");
    // Both sides are clamped to 16..2048 before drawing, whatever the declared size.
    return ArtWork::draw(key, ArtWork::kindFor(key), std::clamp(width, 16, 2048), std::clamp(height, 16, 2048), png);
}

// A thumbnail is its picture made smaller (to its declared size, else half the picture's);
// every other picture is drawn from its name.
std::optional<EncodedPicture> SampleService::Impl::drawnPicture(const std::string& key) {
    // For a key ArtWork::pictureOfThumbnail maps to a picture, that picture is built first and
    // then shrunk.
    if (auto of = ArtWork::pictureOfThumbnail(key)) {
        gfx::Image picture = pictureImage(*of);
        if (!picture) return std::nullopt;
        auto size = declaredSizes.find(key);
        // Without a declared size it is half the picture, at least 16: 1000x600 gives 500x300, and
        // 20x20 gives 16x16.
        if (!size) size = std::pair{std::max(16, picture.pixelWidth() / 2), std::max(16, picture.pixelHeight() / 2)};
        return ArtWork::encode(ArtWork::thumbnailOf(picture, std::clamp(size->first, 16, 2048), std::clamp(size->second, 16, 2048)),
                               key);
    }
    return ArtWork::render(key, pictureSize(key));
}

Reply SampleService::Impl::package(const std::string& name) {
    // A name isValidPackageName refuses is 404, like a missing folder, before any path is built.
    if (!isValidPackageName(name)) return Reply{404, "not found", "text/plain"};
    const fs::path folder = options.root / "packages" / name;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return Reply{404, "not found", "text/plain"};
    std::string error;
    // An empty result means the zip could not be built, and error says why.
    auto bytes = buildPackageZip(folder, error);
    if (bytes.empty()) {
        log("sample-service: package " + name + ": " + error);
        return Reply{500, "cannot build the package", "text/plain"};
    }
    Reply reply;
    reply.body.assign(bytes.begin(), bytes.end());
    reply.contentType = "application/zip";
    return reply;
}

// The service's own web pages (the agreement, the vote page, activity and banner pages):
// "<root>/pages/<path>", with "{{base}}" filled in like the replies.
Reply SampleService::Impl::page(const std::string& name) {
    // name has already passed isSafeRelative in route, so the file stays under "pages".
    const fs::path file = options.root / "pages" / fs::path(name);
    std::error_code ec;
    // A missing page is an HTML 404 in the reply type, not plain text.
    if (!fs::is_regular_file(file, ec)) return Reply{404, "<html><body><h1>404</h1></body></html>", kReplyType};
    auto text = ReplyFolder::read(file, base());
    if (!text) return Reply{500, "cannot read the page", "text/plain"};
    Reply reply;
    reply.body = std::move(*text);
    return reply;
}

// WeChat's code exchange, so that a run's WeChat sign-in stays on this machine: any code gives
// the sample openid, which "login_provider" takes as the sample account.
Reply SampleService::Impl::weChatToken(const httplib::Request& req) {
    Reply reply;
    reply.contentType = "application/json";
    // A missing "code" parameter reads as empty and gets the error reply.
    if (req.get_param_value("code").empty()) {
        reply.body = dumpJson(json{{"errcode", 40029}, {"errmsg", "invalid code"}});
        return reply;
    }
    reply.body = dumpJson(json{{"access_token", "sample-access-token"},
                               {"expires_in", 7200},
                               {"refresh_token", "sample-refresh-token"},
                               {"openid", "sample-wechat-openid"},
                               {"scope", "snsapi_userinfo"}});
    return reply;
}

SampleService::SampleService(ServiceOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

// The destructor stops the server and joins its thread before Impl is destroyed.
SampleService::~SampleService() { stop(); }

bool SampleService::isLoopbackHost(std::string_view host) {
    if (host == "127.0.0.1") return true;
    if (host.size() != 9) return false;
    for (size_t i = 0; i < host.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(host[i])) != "localhost"[i]) return false;
    }
    return true;
}

StartResult SampleService::start() {
    Impl& s = *impl_;
    // httplib's server is not made to listen twice: one start per object.
    if (s.used) return {StartStatus::AlreadyStarted, "this sample service has already been started"};
    if (!isLoopbackHost(s.options.host)) {
        return {StartStatus::NotLoopback, "refusing to listen on \"" + printable(s.options.host) +
                                              "\": the sample service listens on 127.0.0.1 only"};
    }
    // Port 0 is allowed and means the system picks one when binding.
    if (s.options.port < 0 || s.options.port > 65535) {
        return {StartStatus::CannotBind, "port " + std::to_string(s.options.port) + " is out of range"};
    }
    std::error_code ec;
    if (!fs::is_directory(s.options.root, ec)) {
        return {StartStatus::BadRoot, "the sample folder " + s.options.root.string() + " does not exist"};
    }
    // A failed settings check leaves used false, so start can be called again once the file is
    // fixed.
    if (StartResult settings = s.loadSettings(); !settings.ok()) return settings;
    s.used = true;
    // Before either file is read or written: a second service on them refuses and leaves them
    // to the first.
    for (auto [file, lock] : {std::pair{&s.options.sessionsFile, &s.sessionsLock}, std::pair{&s.options.stateFile, &s.stateLock}}) {
        // An empty path takes no lock, and keepIn is not called for it below.
        if (file->empty()) continue;
        std::string why;
        const FileLock::Taken taken = lock->take(*file, why);
        if (taken == FileLock::Taken::Held) continue;
        s.sessionsLock.release();
        return {taken == FileLock::Taken::InUse ? StartStatus::InUse : StartStatus::BadSettings, why};
    }
    // Scanned before the server answers, since drawn pictures read these sizes.
    s.declaredSizes.scan(s.options.root);
    if (!s.options.sessionsFile.empty() && !s.sessions.keepIn(s.options.sessionsFile)) {
        return {StartStatus::BadSettings, "cannot keep sessions in " + s.options.sessionsFile.string()};
    }
    // A limit of 0 or less leaves the store's own.
    if (s.options.maxStateBytes > 0) s.store.setMaxBytes(s.options.maxStateBytes);
    if (!s.options.stateFile.empty()) {
        std::string message;
        const bool kept = s.store.keepIn(s.options.stateFile, message);
        // keepIn's message is logged even when the state was kept.
        if (!message.empty()) s.log("sample-service: " + message);
        if (!kept) return {StartStatus::BadSettings, "cannot keep the state in " + s.options.stateFile.string()};
    }

    // SO_REUSEADDR alone: a port left in TIME_WAIT by the last run is taken again at once, but
    // a port another service listens on is refused. cpp-httplib's default sets SO_REUSEPORT,
    // with which a second service (another checkout's, or one a killed run left behind) binds
    // the same port and the kernel splits the connections between the two.
    s.server.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Bodies over 32 MiB (32 << 20 bytes) are refused by httplib.
    s.server.set_payload_max_length(32u << 20);
    // Idle connections hold up a stop until they time out: keep that short.
    s.server.set_keep_alive_timeout(1);
    // The handler captures s by reference; the server lives inside Impl and is stopped before Impl
    // goes.
    auto handler = [&s](const httplib::Request& req, httplib::Response& res) { s.route(req, res); };
    s.server.Get(".*", handler);
    s.server.Post(".*", handler);
    // Path and status only: queries, bodies and cookies carry passwords and session tokens.
    s.server.set_logger([&s](const httplib::Request& req, const httplib::Response& res) {
        s.log(printable(req.method) + " " + printable(req.path) + " " + std::to_string(res.status));
    });

    if (s.options.port == 0) {
        // bind_to_any_port returns the chosen port, or a value not above 0 when binding fails.
        s.port = s.server.bind_to_any_port("127.0.0.1");
        if (s.port <= 0) return {StartStatus::CannotBind, "cannot listen on 127.0.0.1"};
    } else {
        if (!s.server.bind_to_port("127.0.0.1", s.options.port)) {
            return {StartStatus::CannotBind, "cannot listen on 127.0.0.1:" + std::to_string(s.options.port) +
                                                 " (is another program using the port?)"};
        }
        s.port = s.options.port;
    }
    // The samples' posts, users and comments, with the address they are served from.
    s.catalogue.scan(s.options.root, s.settingsPath(), s.base(), s.account.uid);
    // The listen loop runs on its own thread, so start returns while the server serves.
    s.listenThread = std::thread([&s] { s.server.listen_after_bind(); });
    // stop() only reaches a server that has begun listening.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls each millisecond for up to 10 seconds; if the server is still not running then, start
    // returns success anyway.
    while (!s.server.is_running() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    s.started = true;
    return {};
}

void SampleService::stop() {
    Impl& s = *impl_;
    // exchange lets only the first stop after a successful start go on.
    if (!s.started.exchange(false)) return;
    s.server.stop();
    // The listen thread ends once server.stop has made listen_after_bind return.
    if (s.listenThread.joinable()) s.listenThread.join();
}

int SampleService::port() const { return impl_->port; }

// The names of every write action, in the order writeActions gives them.
std::vector<std::string> SampleService::writeActionNames() {
    std::vector<std::string> names;
    for (const auto& action : writeActions()) names.emplace_back(action.name);
    return names;
}

std::string SampleService::rootAddress() const { return impl_->base(); }

// The address "/app/" action paths hang from, as route expects them.
std::string SampleService::appBase() const { return impl_->base() + "/app/"; }

}  // namespace sample
