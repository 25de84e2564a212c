#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/AdminTopicData.h"
#include "platform/ui/TableViewCell.h"

namespace base {
class Timer;
}
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// The first row of a topic's page (interface file and reuse id "HuaTiErJiTableViewCell"): the
// description, the hot and new tabs with their markers, and a large and a small administrator
// picture. With two or more administrators the pictures change every 3 s with a short zoom.
// All rows share one rotation position. The rotation runs only while the row is on a window
// (a row waiting for reuse loads nothing) and ends with the row.
class HuaTiErJiTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kInterfaceFile = "HuaTiErJiTableViewCell";
    static constexpr double kRotationInterval = 3.0;
    static constexpr double kZoomDuration = 1.0;

    explicit HuaTiErJiTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                    const std::string& reuseIdentifier = kInterfaceFile);
    ~HuaTiErJiTableViewCell() override;

    std::shared_ptr<ui::Button> btnLeft;
    std::shared_ptr<ui::Label> labLeft;
    std::shared_ptr<ui::Button> btnRight;
    std::shared_ptr<ui::Label> labRight;
    double conHeightTopView = 50;
    std::shared_ptr<ui::View> viewDescription;
    std::shared_ptr<ui::Label> labDescription;
    std::shared_ptr<ui::ImageView> adminImage;
    std::shared_ptr<ui::ImageView> adminSmallImage;

    // What the page wires (touch-up of the tabs, a tap on the administrator picture).
    std::function<void()> onHot;
    std::function<void()> onNew;
    std::function<void()> onAdminTap;

    // Lays out the description (absent counts as empty) and sets the row's height: the text's
    // height + 100.
    void setStrDescirption(const std::optional<std::string>& text);
    // Keeps the administrators; two or more start the rotation and show the next two.
    void setArrayAdmins(std::shared_ptr<const TopicAdmins> admins);
    const std::shared_ptr<const TopicAdmins>& arrayAdmins() const { return arrayAdmins_; }
    const std::shared_ptr<base::Timer>& timer() const { return timer_; }

    void startTimer();
    void automaticScroll();
    std::shared_ptr<AdminTopicData> getNextData();

    // The shared rotation position (tests start it at 0).
    static uint64_t rotationPosition();
    static void resetRotationPosition();

    void willMoveToWindow(ui::Window* newWindow) override;
    void didMoveToWindow() override;
    void layoutSubviews() override;
    const char* typeName() const override { return "HuaTiErJiTableViewCell"; }

private:
    void stopTimer();

    std::shared_ptr<const TopicAdmins> arrayAdmins_;
    std::shared_ptr<base::Timer> timer_;
};
