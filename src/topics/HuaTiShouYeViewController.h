#pragma once
#include <cstdint>
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "platform/ui/ViewController.h"

// The topic home, root of the topics tab ("Main" / "HuaTiShouYeViewController"), titled "话题".
// For now it only loads the first page of topics ("list_theme_main") when asked; the topic
// lists grow here.
class HuaTiShouYeViewController : public ui::ViewController {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "HuaTiShouYeViewController";

    HuaTiShouYeViewController();
    ~HuaTiShouYeViewController() override;

    // Back to page 0 and request it. The tab bar calls this once when it loads, so the topics
    // are ready before the tab is opened.
    void headerRereshing();

    int64_t page() const { return page_; }
    // The latest first-page reply, or null before one arrived.
    const nlohmann::json& topicsReply() const;

    void viewDidLoad() override;
    const char* typeName() const override { return "HuaTiShouYeViewController"; }

private:
    int64_t page_ = 0;
    std::unique_ptr<nlohmann::json> reply_;
};
