#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// The current activity's home page: its picture, period, description (at most five rows, then
// a "[点击详情]" link to the award settings), entry count, and the ways in: join, review, all
// entries, awarded entries, award settings. It takes no input: it asks for the activity.
class ActivityHomeViewController : public ui::ViewController {
public:
    static constexpr const char* kInterfaceFile = "ActivityHomeViewController";
    static constexpr int kMaxRows = 5;

    ActivityHomeViewController();
    ~ActivityHomeViewController() override;
    const char* typeName() const override { return "ActivityHomeViewController"; }

    // ---- outlets
    std::shared_ptr<ui::ImageView> backImageView;
    std::shared_ptr<ui::Label> activityTimeLabel;
    std::shared_ptr<ui::View> explanView;
    double explanViewHeigh = 0;
    std::shared_ptr<ui::Button> allWorkButton;
    std::shared_ptr<ui::Label> allWorkLabel;
    std::shared_ptr<ui::Button> endRewardButton;
    std::shared_ptr<ui::View> bottomButton;
    std::shared_ptr<ui::Button> joinButton;
    std::shared_ptr<ui::Button> reviewButton;
    std::shared_ptr<ui::Button> workSetButton;

    // The activity as the service sent it (empty until it arrives).
    nlohmann::json resultDic = nlohmann::json::object();
    std::string ActivityName;

    // The activity and what this page shows of it, made on the worker that read the reply: the
    // texts are copied out of the reply there, as "%@" writes them (texts as they are, numbers
    // in decimal, nothing as "(null)"), and the main thread only moves them into the labels.
    struct Shown {
        nlohmann::json result = nlohmann::json::object();  // the activity dictionary, moved
        std::string start, end, count, name;
        std::string picture, h5;
        // The description's lines, as many as can show (at most kMaxRows + 1: each takes a row).
        std::vector<std::string> lines;
    };
    static Shown shownOf(nlohmann::json& reply);

    void requestActivity();
    void showActivity(Shown activity);
    // Fills explanView with one label per line; the link when the lines need more than five rows.
    void layoutDescription(std::vector<std::string> lines);

    void joinBtnAction();
    void reviewBtnAction();
    void totalWorkBtnAction();
    void endRewardBtnAction();
    void workSetBtnAction();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    std::shared_ptr<ActivityHomeViewController> self();
    std::string h5Address_;  // the activity's page, "h5"
    void pushLogin();
    // The activity id as the decimal text of an integer, or nothing before (or without) one.
    std::optional<std::string> activityIdText() const;
};
