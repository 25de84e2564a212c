#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

namespace sample {

// The sizes the sample replies declare for their pictures, so a drawn picture has the size
// the app was told: in any object of a reply, a picture address in a field "<name>" or
// "<name>_<s>" goes with the numbers (or numeric texts) "width"/"height", respectively
// "width_<s>"/"height_<s>", of the same object ("path_t" with "width_t" and "height_t").
class DeclaredSizes {
public:
    // Reads every "*.json" reply of `root` and its "admin" folder (not the service's settings).
    void scan(const std::filesystem::path& root);
    // Adds the declarations of one reply.
    void add(const nlohmann::json& reply);
    // The declared size of a picture by its key (the part after "/pictures/", or the path a
    // relative address names); nothing when no reply declares one.
    std::optional<std::pair<int, int>> find(std::string_view key) const;
    size_t count() const { return sizes_.size(); }

    // The key of a picture address: "{{base}}/pictures/a.jpg" and "http://…/pictures/a.jpg"
    // give "a.jpg"; a relative "upload/avatar/1.jpg" stays as it is; empty for no picture.
    static std::string keyOf(std::string_view address);

private:
    std::map<std::string, std::pair<int, int>, std::less<>> sizes_;
};

}  // namespace sample
