/*
 * Holds an error's domain, code and user information and builds its texts. localizedDescription
 * prefers a text entry under NSLocalizedDescription and otherwise builds a generic sentence;
 * description puts that text, excerpted, into one console line.
 */
#include "platform/base/Error.h"

#include <nlohmann/json.hpp>

#include "platform/base/Json.h"
#include "platform/base/Strings.h"

namespace base {

// Delegates with an empty object, so userInfo_ is never null.
Error::Error(std::string domain, int64_t code) : Error(std::move(domain), code, nlohmann::json::object()) {}

// Copies of an Error share one immutable JSON through the shared_ptr.
Error::Error(std::string domain, int64_t code, const nlohmann::json& userInfo)
    : domain_(std::move(domain)),
      code_(code),
      userInfo_(std::make_shared<const nlohmann::json>(userInfo.is_object() ? userInfo : nlohmann::json::object())) {}

const nlohmann::json& Error::userInfo() const { return *userInfo_; }

std::optional<std::string> Error::localizedDescriptionEntry() const {
    auto it = userInfo_->find(kLocalizedDescriptionKey);
    // A non-string entry, such as a number, counts as missing.
    if (it == userInfo_->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::string Error::localizedDescription() const {
    if (auto text = localizedDescriptionEntry()) return *text;
    // For example, domain "Net" and code -1 give "The operation couldn't be completed. (Net error
    // -1.)".
    return stringf("The operation couldn't be completed. (%s error %lld.)", domain_.c_str(),
                   static_cast<long long>(code_));
}

// The console's form: a service's message comes from its reply, so only an excerpt of it.
std::string Error::description() const {
    return stringf("Error Domain=%s Code=%lld \"%s\"", domain_.c_str(), static_cast<long long>(code_),
                   textExcerpt(localizedDescription()).c_str());
}

}  // namespace base
