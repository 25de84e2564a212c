#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ViewController.h"

// The join-topic bridge of the first generation ("PasteStoryBoard" / "sbEnterJoinTopicVC"): a
// see-through screen that sends the user on to the first-generation camera for a topic
// (signed in) or to the login container (signed out), and pops itself when the user comes
// back out ("backFromCamera"). Named inputs: "topicDetailVC" (a screen, kept only),
// "topic_theme_id" and "packageId" (integers), "topic_title" (text).
class ZPEnterJoinTopicVC : public ui::ViewController, public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "PasteStoryBoard";
    static constexpr const char* kIdentifier = "sbEnterJoinTopicVC";
    static constexpr const char* kBackFromCameraKey = "backFromCamera";
    static constexpr const char* kComeFromTopicKey = "comeFromTopic";

    ZPEnterJoinTopicVC();
    ~ZPEnterJoinTopicVC() override;

    bool setValueForKey(const std::string& key, const std::any& value) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    std::shared_ptr<ui::ViewController> topicDetailVC;
    std::optional<int64_t> topic_theme_id;
    std::optional<std::string> topic_title;
    std::optional<int64_t> packageId;

    const char* typeName() const override { return "ZPEnterJoinTopicVC"; }
};
