#pragma once
#include <memory>
#include <string>

#include "platform/ui/TableViewController.h"

namespace ext {
class PushClient;
}
namespace ui {
class Label;
}

// Push status ("Main" / "pushSettingViewController"): one row telling whether the system lets
// the app show notifications, read once when the screen loads.
class ZPAppSetTVC : public ui::TableViewController {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "pushSettingViewController";

    ZPAppSetTVC();
    ~ZPAppSetTVC() override;

    std::shared_ptr<ui::Label> mySetPushLab;

    // "已开启" or "未开启" for a system of `systemVersion`: below "8.0" the older reading of the
    // allowed kinds, from "8.0" on the newer one.
    static std::string pushStatusText(const std::string& systemVersion, ext::PushClient& client);

    void viewDidLoad() override;
    long numberOfSectionsInTableView(ui::TableView&) override { return 1; }
    long numberOfRowsInSection(ui::TableView&, long) override { return 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView&, long) override { return 15; }
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 44; }

    const char* typeName() const override { return "ZPAppSetTVC"; }

private:
    std::shared_ptr<ui::TableViewCell> row_;
};
