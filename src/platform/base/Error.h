#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace base {

// An error as the platform reports it: a domain naming where it came from, a code within that
// domain, and user information (JSON: texts, numbers, flags). Transport failures, JSON parse
// failures and the service's own error records all reach failure callbacks in this one shape.
class Error {
public:
    // The user-information entry that holds the text meant for people.
    static constexpr const char* kLocalizedDescriptionKey = "NSLocalizedDescription";

    Error(std::string domain, int64_t code);
    // `userInfo` is kept when it is an object; anything else leaves it empty.
    Error(std::string domain, int64_t code, const nlohmann::json& userInfo);

    const std::string& domain() const { return domain_; }
    int64_t code() const { return code_; }
    // Always an object (possibly empty).
    const nlohmann::json& userInfo() const;

    // The description entry when it is a text.
    std::optional<std::string> localizedDescriptionEntry() const;
    // The description entry, or a generic sentence naming the domain and code.
    std::string localizedDescription() const;
    // One line for the console: domain, code and the description text. The rest of the
    // user information stays out, and the description text is an excerpt (base::textExcerpt):
    // a service's message comes from its reply.
    std::string description() const;

private:
    std::string domain_;
    int64_t code_ = 0;
    std::shared_ptr<const nlohmann::json> userInfo_;
};

}  // namespace base
