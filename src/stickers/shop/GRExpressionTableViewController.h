#pragma once
#include "platform/base/NotificationCenter.h"
#include "stickers/shop/GRExpressionPageBase.h"

// The shop page of one kind: its package list, page by page. "cartoonListRefresh" reloads
// page 0 through the pull-down control.
class GRExpressionTableViewController : public GRExpressionPageBase {
public:
    static constexpr const char* kIdentifier = "grExpressionTableViewController";
    static constexpr const char* kCellIdentifier = "grExpressionListTableViewCell";

    GRExpressionTableViewController();
    ~GRExpressionTableViewController() override;

    void refreshNew() { pullDown(); }
    void refreshMore() { pullUp(); }
    void clickRefresh();

    void viewDidLoad() override;
    const char* typeName() const override { return "GRExpressionTableViewController"; }

protected:
    const char* cellIdentifier() const override { return kCellIdentifier; }

private:
    base::ObserverToken refreshObserver_;
};
