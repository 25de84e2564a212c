/*
 * Shows one table row with the push-notification status, built once in viewDidLoad and returned
 * for every index path. The status text comes from pushStatusText, which reads a bitmask of
 * allowed notification kinds from the shared push client, using a different call before and after
 * system 8.0. With no shared push client the status label stays empty.
 */
#include "usercenter/screens/ZPAppSetTVC.h"

#include "kit/ColorHex.h"
#include "platform/base/Log.h"
#include "platform/ext/PushClient.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

ZPAppSetTVC::ZPAppSetTVC() { setTitle("推送设置"); }

ZPAppSetTVC::~ZPAppSetTVC() = default;

std::string ZPAppSetTVC::pushStatusText(const std::string& systemVersion, ext::PushClient& client) {
    unsigned types = 0;
    // A system version that compares below "8.0", such as "7.1", uses the older call. Every other
    // version uses the newer settings call.
    if (ui::Device::compareVersions(systemVersion, "8.0") < 0) {
        types = client.enabledRemoteNotificationTypes();
        base::Log::linef("iOS 7%lu", static_cast<unsigned long>(types));
    } else {
        types = client.currentUserNotificationSettingsTypes();
        base::Log::linef("iOS 8%lu", static_cast<unsigned long>(types));
    }
    // Any nonzero mask counts as enabled, whichever kinds are set. Only a mask of 0 reads as off.
    if (types != 0) {
        base::Log::line("推送已经打开");
        return "已开启";
    }
    base::Log::line("推送未打开");
    return "未开启";
}

void ZPAppSetTVC::viewDidLoad() {
    base::Log::line("DID LOAD");
    const double width = ui::Device::screenBounds().width();
    row_ = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "pushSetCell");
    row_->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    row_->contentView()->setBackgroundColor(gfx::Color::white());
    auto caption = std::make_shared<ui::Label>(gfx::Rect(15, 12, 200, 20));
    caption->setText("接收新消息通知");
    caption->setFont(gfx::Font::system(15));
    caption->setTextColor(colorWithHex(0x202020));
    row_->contentView()->addSubview(caption);
    // Right-aligned and 80 pt wide at width - 95, so the text ends 15 pt from the screen's right
    // edge.
    mySetPushLab = std::make_shared<ui::Label>(gfx::Rect(width - 95, 12, 80, 20));
    mySetPushLab->setFont(gfx::Font::system(15));
    mySetPushLab->setTextAlignment(gfx::TextAlignment::Right);
    mySetPushLab->setTextColor(colorWithHex(0x8E8E93));
    row_->contentView()->addSubview(mySetPushLab);
    tableView()->setBackgroundColor(colorWithHex(0xEFEFF4));
    if (auto client = ext::PushClient::shared()) {
        mySetPushLab->setText(pushStatusText(ui::Device::systemVersion(), *client));
    }
}

// Hands back the same cell every time, which works because the table only ever asks for one row in
// one section.
std::shared_ptr<ui::TableViewCell> ZPAppSetTVC::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return row_;
}
