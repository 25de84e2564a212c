/*
 * Lists one topic's administrators under a header built from the topic reply and the passed-in
 * header description. viewDidLoad asks the theme service for the administrators and appends each
 * to adminArray_, which feeds the rows. Row buttons carry their row in their tag (row + 100 for
 * follow, row + 1000 for remove or add), and the handlers turn the tag back into an entry with
 * entryAt. descripHeight_ is shared by the header view, the header height and the scroll handler,
 * and each header build recomputes it. Service replies are bound weakly to the screen, so a reply
 * after the screen is gone does nothing.
 */
#include "topics/TopicAdminListVC.h"

#include <nlohmann/json.hpp>

#include "kit/ColorHex.h"
#include "platform/base/ReplyValue.h"
#include "kit/Helper.h"
#include "kit/TimedTextHUD.h"
#include "kit/ZingboFont.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/WebImage.h"
#include "service/ZpApiForThemeUtil.h"
#include "service/ZpApiUtil.h"

namespace {

constexpr const char* kAdminListNetworkFailure = "哎呀糟糕，网络不通Kiru爬不过去鸟！";

// A null header gives an empty text, which measureDescription then sizes as height 0.
gfx::AttributedString adminListDescription(const std::shared_ptr<ThemeHeaderDetial>& header) {
    const std::string text = header ? header->header_description.value_or("") : std::string();
    gfx::AttributedString attributed(text, getFont(2), colorWithHex(0x595757));
    // A clear background is laid over the whole range, from 0 to the full length.
    attributed.addBackgroundColor(gfx::Color::clear(), {0, attributed.length()});
    return attributed;
}

// Rounded 1-point outline; the cell code passes a clear color to hide the outline without removing
// the button.
void adminListBorder(ui::Button& button, const gfx::Color& color) {
    button.layer()->setBorderColor(color);
    button.layer()->setCornerRadius(5);
    button.layer()->setBorderWidth(1);
}

}  // namespace

// ---- row

AdminCell::AdminCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // A corner radius of 25 on a 50×50 frame, with clipping, makes the avatar round.
    adminImage = std::make_shared<ui::ImageView>(gfx::Rect(15, 15, 50, 50));
    adminImage->layer()->setCornerRadius(25);
    adminImage->setClipsToBounds(true);
    adminImage->setContentMode(ui::ContentMode::ScaleAspectFill);
    adminName = std::make_shared<ui::Label>(gfx::Rect(75, 18, 120, 20));
    adminName->setFont(gfx::Font::system(15));
    adminName->setTextColor(colorWithHex(0x3E3A39));
    adminGuanLi = std::make_shared<ui::ImageView>(gfx::Rect(75, 46, 28, 14));
    adminGuanLi->setContentMode(ui::ContentMode::ScaleAspectFit);
    deleteAdminBtn = std::make_shared<ui::Button>(ui::ButtonType::Custom, gfx::Rect{});
    deleteAdminBtn->setTitleColor(colorWithHex(0x595757), ui::ControlStateNormal);
    deleteAdminBtn->titleLabel()->setFont(getFont(2));
    friendsBtn = std::make_shared<ui::Button>(ui::ButtonType::Custom, gfx::Rect{});
    friendsBtn->titleLabel()->setFont(getFont(2));
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{adminImage, adminName, adminGuanLi, deleteAdminBtn,
                                                                         friendsBtn}) {
        contentView()->addSubview(v);
    }
    // A fresh cell starts with the "not followed" look until setData says otherwise.
    setFollowLook(false);
}

void AdminCell::setFollowLook(bool followed) {
    friendsBtn->setTitle(followed ? "已关注" : "关注", ui::ControlStateNormal);
    friendsBtn->titleLabel()->setTextColor(followed ? colorWithHex(0xBFBFBF) : gfx::Color::fromRGB255(247, 114, 110));
    friendsBtn->setTitleColor(followed ? colorWithHex(0xBFBFBF) : gfx::Color::fromRGB255(247, 114, 110),
                              ui::ControlStateNormal);
}

// The follow look comes only from is_m_friend, so after guanZhu changes that flag a table reload
// repaints the button.
void AdminCell::setData(std::shared_ptr<AdminTopicData> data) {
    data_ = std::move(data);
    setFollowLook(data_ && data_->is_m_friend != 0);
}

// Buttons are pinned to the right edge. At a content width of 375 the follow button starts at x
// 296 and the remove button at x 232, and the name gets 375 − 75 − 148 = 152 points.
void AdminCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    friendsBtn->setFrame({width - 15 - 64, 25, 64, 30});
    deleteAdminBtn->setFrame({width - 15 - 64 - 10 - 54, 25, 54, 30});
    // adminNameWidth only ever shrinks the name here. The floor of 20 keeps a very negative value
    // from giving a zero or negative width.
    adminName->setFrame({75, 18, std::max(width - 75 - 148 + adminNameWidth, 20.0), 20});
}

// ---- screen

TopicAdminListVC::TopicAdminListVC() { setTitle("话题管理员"); }

std::shared_ptr<TopicAdminListVC> TopicAdminListVC::self() {
    return std::static_pointer_cast<TopicAdminListVC>(shared_from_this());
}

// Only "themeId" and "headerData" are taken; any other key returns false. For these two keys the
// result is whatever ui::anyValue reports for the stored type.
bool TopicAdminListVC::setValueForKey(const std::string& key, const std::any& value) {
    if (key == "themeId") return ui::anyValue(value, themeId);
    if (key == "headerData") return ui::anyValue(value, headerData);
    return false;
}

double TopicAdminListVC::measureDescription() const {
    const auto text = adminListDescription(headerData);
    // Skips measuring an empty description, so a topic without one gets a header block of exactly
    // 80 points.
    if (text.text().empty()) return 0;
    return gfx::TextMeasurer::current()->boundingSize(text, ui::Device::screenSize().width - 120).height;
}

void TopicAdminListVC::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(colorWithHex(0xEFEFF6));
    // Entries are only ever appended by the reply below, so the list is emptied before the request
    // goes out.
    adminArray_.clear();
    const int64_t topic = base::integerValue(nlohmann::json(themeId));
    // The topic id is kept as text, and it is turned into the integer the service call takes.
    ZpApiForThemeUtil::showTopicAdminList(
        topic,
        base::weakly(self(),
                     [](TopicAdminListVC& screen, std::shared_ptr<ThemeAdminData> admins) {
                         // A refusal lists nobody.
                         screen.themeData_ = admins ? std::move(admins) : ThemeAdminData::fromResult(nlohmann::json());
                         // Rows are shared pointers into themeData_'s list, so later changes to an
                         // entry's fields (such as is_m_friend) show in both.
                         for (const auto& entry : screen.themeData_->admins) screen.adminArray_.push_back(entry);
                         screen.tableView_->reloadData();
                     }),
        base::weakly(self(), [](TopicAdminListVC& screen, const std::optional<base::Error>&) {
            // Any failure only shows the timed network notice; the table stays as it was.
            screen.notice(kAdminListNetworkFailure);
        }));

    tableView_ = std::make_shared<ui::TableView>(root->bounds());
    tableView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    tableView_->registerNib([] { return std::make_shared<AdminCell>(); }, AdminCell::kReuseIdentifier);
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    // Same sum as viewForHeaderInSection (text height + 80), so the first header height asked for
    // already matches the block it will get.
    descripHeight_ = static_cast<uint64_t>(measureDescription() + 80);
    auto footer = std::make_shared<ui::View>(gfx::Rect{});
    footer->setBackgroundColor(colorWithHex(0xEFEFF6));
    tableView_->setTableFooterView(footer);
    tableView_->setBackgroundColor(colorWithHex(0xEFEFF6));
    root->addSubview(tableView_);
    // Read once per load; a null user means signed out, which guanZhu, addTopicAdmin and the
    // own-row check all test.
    currentUser_ = ZpUser::currentZpUser();
}

void TopicAdminListVC::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) {
        nav->navigationBar()->setTranslucent(false);
        nav->setNavigationBarHidden(false, false);
    }
}

void TopicAdminListVC::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    tableView_->reloadData();
    // A second reload half a second later, bound weakly so it is dropped if the screen has gone.
    base::RunLoop::main().after(0.5, base::weakly(self(), [](TopicAdminListVC& screen) { screen.tableView_->reloadData(); }));
}

long TopicAdminListVC::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(adminArray_.size()); }

double TopicAdminListVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return kRowHeight; }

// The 30 extra points hold the "话题管理" caption drawn below the white block. For example, a 40-point
// description gives descripHeight_ 120, a header of 150, and the caption at y 125 to 145.
double TopicAdminListVC::heightForHeaderInSection(ui::TableView&, long) { return static_cast<double>(descripHeight_) + 30; }

// The whole header is rebuilt on every call. Picture and name come from the service reply (empty
// until it arrives), and the description comes from headerData.
std::shared_ptr<ui::View> TopicAdminListVC::viewForHeaderInSection(ui::TableView&, long) {
    const double width = ui::Device::screenSize().width;
    auto picture = std::make_shared<ui::ImageView>(gfx::Rect(20, 20, 60, 60));
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    ui::setImageWithURL(*picture, themeData_ ? themeData_->path2.value_or("") : std::string());
    auto name = std::make_shared<ui::Label>(gfx::Rect(100, 25, width - 100, 20));
    name->setText(themeData_ ? themeData_->name.value_or("") : std::string());
    name->setFont(gfx::Font::system(16));
    const double height = measureDescription();
    auto description = std::make_shared<ui::Label>(gfx::Rect(100, 60, width - 120, height));
    description->setNumberOfLines(0);
    description->setAttributedText(adminListDescription(headerData));
    // Recomputed here as well, and scrollViewDidScroll and later header-height queries read this
    // value.
    descripHeight_ = static_cast<uint64_t>(height + 80);
    auto block = std::make_shared<ui::View>(gfx::Rect(0, 0, width, static_cast<double>(descripHeight_)));
    block->setBackgroundColor(gfx::Color::white());
    block->addSubview(name);
    block->addSubview(description);
    block->addSubview(picture);
    auto caption = std::make_shared<ui::Label>(gfx::Rect(20, static_cast<double>(descripHeight_) + 5, 100, 20));
    caption->setText("话题管理");
    caption->setFont(gfx::Font::system(13));
    caption->setTextColor(colorWithHex(0x9F9FA0));
    // The container is a fixed 330 tall; the visible height is whatever heightForHeaderInSection
    // returns.
    auto header = std::make_shared<ui::View>(gfx::Rect(0, 0, width, 330));
    header->setBackgroundColor(colorWithHex(0xEFEFF6));
    header->addSubview(caption);
    header->addSubview(block);
    return header;
}

std::shared_ptr<ui::TableViewCell> TopicAdminListVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                           const ui::IndexPath& indexPath) {
    // The row index is trusted to be inside adminArray_, because numberOfRowsInSection reports its
    // size.
    auto cell = std::static_pointer_cast<AdminCell>(tableView.dequeueReusableCellWithIdentifier(AdminCell::kReuseIdentifier, indexPath));
    const auto& entry = adminArray_[static_cast<size_t>(indexPath.row)];
    ui::setImageWithURL(*cell->adminImage, entry->path_square.value_or(""));
    cell->adminName->setText(entry->nickName.value_or(""));
    const double width = ui::Device::screenSize().width;
    // Only narrow screens change the name width. At 320 this stores −30, so layoutSubviews gives
    // the name 320 − 223 − 30 = 67 points.
    if (width <= 325) cell->adminNameWidth = width - 350;
    cell->setData(entry);
    // Privileges 2, 3 and 5 each pick a badge image; any other value clears the badge.
    const char* badge = entry->privilege == 2   ? "red_administrator"
                        : entry->privilege == 3 ? "green_administrator"
                        : entry->privilege == 5 ? "yellow_administrator"
                                                : nullptr;
    cell->adminGuanLi->setImage(badge ? gfx::Image::named(badge) : gfx::Image());
    cell->friendsBtn->setClipsToBounds(true);
    adminListBorder(*cell->friendsBtn, colorWithHex(0xBFBFBF));
    // Cells are reused, so handlers added for an earlier row are dropped first; otherwise one tap
    // would fire both the old and the new action.
    cell->friendsBtn->removeAllTargets();
    cell->deleteAdminBtn->removeAllTargets();
    // The own-row test needs a signed-in user. For this row the buttons are left blank, with no
    // outline and, after the removal above, no action.
    if (currentUser_ && entry->user_id == currentUser_->user_id) {
        // The viewer's own row: nothing to follow or remove.
        for (auto* button : {cell->friendsBtn.get(), cell->deleteAdminBtn.get()}) {
            adminListBorder(*button, gfx::Color::clear());
            button->setTitle("", ui::ControlStateNormal);
        }
        return cell;
    }
    // The offset of 100 is undone in guanZhu through entryAt(tag − 100).
    cell->friendsBtn->setTag(indexPath.row + 100);
    cell->friendsBtn->addTarget(ui::ControlEventTouchUpInside, base::weakly(self(), [](TopicAdminListVC& screen, ui::Control& sender) {
                                    screen.guanZhu(static_cast<ui::Button&>(sender));
                                }));
    // The offset of 1000 keeps this tag apart from the follow button's; both handlers subtract it
    // again.
    cell->deleteAdminBtn->setTag(indexPath.row + 1000);
    // The viewer's privilege is read here, when the cell is built. The handler captures the
    // result, so one tap picks removal or adding by the value at that time.
    const bool senior = currentUser_ && currentUser_->user_privilege == 2;
    adminListBorder(*cell->deleteAdminBtn, senior ? colorWithHex(0xBFBFBF) : gfx::Color::clear());
    cell->deleteAdminBtn->setTitle(senior ? "取消" : "", ui::ControlStateNormal);
    cell->deleteAdminBtn->addTarget(ui::ControlEventTouchUpInside,
                                    base::weakly(self(), [senior](TopicAdminListVC& screen, ui::Control& sender) {
                                        if (senior) {
                                            screen.deleteTopicAdmin(static_cast<ui::Button&>(sender));
                                        } else {
                                            screen.addTopicAdmin(static_cast<ui::Button&>(sender));
                                        }
                                    }));
    return cell;
}

// Returns null for any index outside the list, such as a stale tag after the list has shrunk, and
// the callers then stop.
std::shared_ptr<AdminTopicData> TopicAdminListVC::entryAt(long index) const {
    if (index < 0 || static_cast<size_t>(index) >= adminArray_.size()) return nullptr;
    return adminArray_[static_cast<size_t>(index)];
}

void TopicAdminListVC::notice(const std::string& text) { TimedTextHUD::show(view().get(), text, kNoticeSeconds); }

// Signed out, the tap opens the login screen instead. Signed in, it asks the service to flip the
// follow state of the tapped row's user.
void TopicAdminListVC::guanZhu(ui::Button& sender) {
    auto nav = navigationController();
    if (!currentUser_) {
        // Uses the last registered top-level "LoginNewVC" object; nothing happens if there is none
        // or no navigation controller.
        auto login = ui::ScreenRegistry::shared().lastTopLevelObject<ui::ViewController>("LoginNewVC");
        if (!login || !nav) return;
        login->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(login, true);
        return;
    }
    auto entry = entryAt(sender.tag() - 100);
    if (!entry) return;
    // The target is the opposite of the current state: 1 to follow, 0 to unfollow.
    const int64_t wanted = entry->is_m_friend ? 0 : 1;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    ZpApiUtil::changeFriendshipTask(
        entry->user_id, wanted,
        base::weakly(self(),
                     [entry, wanted, hud](TopicAdminListVC& screen, bool done) {
                         // The entry changes only on success; the reload then repaints the button
                         // from it through setData.
                         if (done) entry->is_m_friend = wanted;
                         // A refused follow is no thanks: it shows the follow failure.
                         Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), done ? 0 : 1, wanted);
                         screen.tableView_->reloadData();
                     }),
        [hud](const std::optional<base::Error>&) { Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), 1, 0); });
    // A further reload one second after the tap, apart from the reply's own reload.
    base::RunLoop::main().after(1.0, base::weakly(self(), [](TopicAdminListVC& screen) { screen.tableView_->reloadData(); }));
}

void TopicAdminListVC::deleteTopicAdmin(ui::Button& sender) {
    // The entry is taken when the question opens, so a list that changes meanwhile cannot
    // turn the answer onto another administrator.
    auto entry = entryAt(sender.tag() - 1000);
    // A stale tag gives no entry, and then no question is asked.
    if (!entry) return;
    auto alert = std::make_shared<ui::AlertView>("", "确认将用户取消该话题管理员?", std::weak_ptr<ui::AlertViewDelegate>(), "否",
                                                 std::vector<std::string>{"是"});
    // The alert carries the button's tag, though the answer handler uses the captured entry.
    alert->setTag(sender.tag());
    alert->show(base::weakly(self(), [entry](TopicAdminListVC& screen, ui::AlertView& shown, long buttonIndex) {
        // Choosing "否" (the cancel index) ends here without a request.
        if (buttonIndex == shown.cancelButtonIndex()) return;
        const int64_t topic = base::integerValue(nlohmann::json(screen.themeId));
        ZpApiForThemeUtil::deleteTopicAdministrator(
            entry->user_id, topic,
            base::weakly(screen.self(), [entry](TopicAdminListVC& list, bool done) {
                if (done) {
                    // On success the entry is removed by identity; a failure shows "取消失败" and
                    // leaves the list as it is.
                    list.removeEntry(entry);
                } else {
                    list.notice("取消失败");
                }
                list.tableView_->reloadData();
            }),
            nullptr);
    }));
}

void TopicAdminListVC::removeEntry(const std::shared_ptr<AdminTopicData>& entry) {
    // Compares pointers, not contents, so only that same entry object is removed; if it is already
    // gone, no notice is shown.
    auto it = std::find(adminArray_.begin(), adminArray_.end(), entry);
    if (it == adminArray_.end()) return;
    adminArray_.erase(it);
    tableView_->reloadData();
    notice("取消成功");
}

void TopicAdminListVC::addTopicAdmin(ui::Button& sender) {
    // Signed out there is no one the service could judge: nothing is sent.
    if (!currentUser_) return;
    // Reached only for a viewer whose privilege is not 2, through the same tag offset of 1000 as
    // removal.
    auto entry = entryAt(sender.tag() - 1000);
    if (!entry) return;
    // The button is held weakly, so a cell freed before the reply arrives is left alone.
    auto button = std::weak_ptr<ui::View>(sender.weak_from_this());
    const int64_t topic = base::integerValue(nlohmann::json(themeId));
    ZpApiForThemeUtil::addTopicAdministrator(
        entry->user_id, topic,
        base::weakly(self(),
                     [button](TopicAdminListVC& screen, bool done) {
                         // The title changes only when the button still exists and the service
                         // reported success.
                         if (auto b = std::static_pointer_cast<ui::Button>(button.lock()); b && done) {
                             b->setTitle("添加管理员", ui::ControlStateNormal);
                         }
                         screen.tableView_->reloadData();
                     }),
        nullptr);
}

// Moves the top inset by the scroll offset, up to the header's full height, so the section header
// scrolls away instead of staying pinned.
void TopicAdminListVC::scrollViewDidScroll(ui::ScrollView& scrollView) {
    const double limit = static_cast<double>(descripHeight_) + 30;
    const double y = scrollView.contentOffset().y;
    if (y < 0) return;
    auto inset = scrollView.contentInset();
    // With a limit of 210, offset 100 gives a top inset of −100 and offset 300 gives −210.
    // Negative offsets, such as a pull-down bounce, return early and leave the inset alone.
    inset.top = y <= limit ? -y : -limit;
    // The inset is written only when it changes, which avoids a needless layout pass on every
    // scroll event.
    if (inset != scrollView.contentInset()) scrollView.setContentInset(inset);
}
