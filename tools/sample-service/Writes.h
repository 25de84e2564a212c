#pragma once
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "sample-service/World.h"

namespace sample {

// A multipart form as it came: its text fields and its files (part name, content).
struct Upload {
    std::map<std::string, std::string> fields;
    std::vector<std::pair<std::string, std::string>> files;
};

struct WriteRequest {
    const nlohmann::json& value;   // the decoded "value" (null when it is missing or not JSON)
    const std::string& valueText;  // "value" as sent: some actions write texts in unescaped
    const Upload& upload;
};

struct WriteReply {
    nlohmann::json body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool changed = false;  // the state changed and is to be saved
};

// One action that changes something: what it keeps and which reads show it. The service
// answers these from the state, never from a sample file.
struct WriteAction {
    const char* name;
    bool needsSignIn;  // refused with errno 401 without a session
    WriteReply (*handle)(World&, const WriteRequest&);
    const char* keeps;
    const char* shownBy;
};

const std::vector<WriteAction>& writeActions();
const WriteAction* findWriteAction(std::string_view name);

// Rules the service applies to nicknames: empty, too heavy, "+" or taken give the reason.
std::string nicknameRefusal(const World& world, const std::string& nickname, std::int64_t owner);

}  // namespace sample
