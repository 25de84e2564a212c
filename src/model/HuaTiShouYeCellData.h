#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// A topic as the screens pass it around: from the topic lists into the editors and publish
// forms, and from the feeds into the topic page. All four are texts; an absent or empty
// `strID` means no topic at all.
struct HuaTiShouYeCellData {
    std::optional<std::string> strCount;      // number of posts ("article_count")
    std::optional<std::string> strName;       // topic name ("name")
    std::optional<std::string> strImagePath;  // address of the topic's picture ("path2")
    std::optional<std::string> strID;         // topic id ("theme_id")

    // One element of a topic list reply: each property the text form of its key's value (a
    // number as its decimal text), left absent when the key is missing or null.
    static std::shared_ptr<HuaTiShouYeCellData> fromDictionary(const nlohmann::json& element);
    // One topic per element of a reply list, in order; none for a value that is not a list.
    static std::vector<std::shared_ptr<HuaTiShouYeCellData>> listFromElements(const nlohmann::json& list);
    // A value with only the id set ("%ld").
    static std::shared_ptr<HuaTiShouYeCellData> withID(int64_t themeId);

    // `strID` is present and not empty.
    bool hasTopic() const { return strID && !strID->empty(); }
    // `strID` read as an integer (0 when absent, empty or not a number).
    int64_t topicId() const;
};

// A page of the topic home (the "result" of "list_theme_main"), made on the worker that read
// it: the topics of its three lists, each in order (a list missing or of another kind gives none).
struct HuaTiShouYePage {
    std::vector<std::shared_ptr<HuaTiShouYeCellData>> top_theme_list;
    std::vector<std::shared_ptr<HuaTiShouYeCellData>> admin_theme_list;
    std::vector<std::shared_ptr<HuaTiShouYeCellData>> theme_list;

    static HuaTiShouYePage fromResult(const nlohmann::json& result);
};

// What the topic chooser of the publish forms reports to the form that opened it.
class SearchHuaTiFromShareViewControllerDelete {
public:
    virtual ~SearchHuaTiFromShareViewControllerDelete() = default;
    virtual void selectTheme(const std::shared_ptr<HuaTiShouYeCellData>& topic) = 0;
};
