/*
 * Hosts the own works list as a child screen, rebuilt on each appearance, and turns the list's
 * navigation requests into segues while showing its busy overlay and messages. viewWillAppear
 * drops the previous list, makes a new one from the registry, makes itself the list's delegate and
 * HUD, then adds it as a child before adding its view. Each jump method passes a Result as the
 * segue sender, and prepareForSegue reads that same Result back to configure the destination. Each
 * showing replaces the overlay with a new one.
 */
#include "activities/ZPMyWorksVC.h"

#include "activities/ZPMyworkViewController.h"
#include "model/LegacyRecords.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"

ZPMyWorksVC::ZPMyWorksVC() = default;
ZPMyWorksVC::~ZPMyWorksVC() = default;

void ZPMyWorksVC::viewDidLoad() {
    setTitle("我的作品");
    view()->setBackgroundColor(gfx::Color::fromRGB255(240, 240, 240));
}

void ZPMyWorksVC::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // One list at a time: the one of the last appearance goes first.
    removeMyWorkViewController();
    myWorkViewController_ = std::dynamic_pointer_cast<ZPMyworkViewController>(
        ui::ScreenRegistry::shared().make("PasteStoryBoard", "ZPMyworkViewController"));
    // If the registry gives nothing or a screen of another type, the container stays empty: no
    // child and no delegate are set.
    if (!myWorkViewController_) return;
    auto self = std::static_pointer_cast<ZPMyWorksVC>(shared_from_this());
    myWorkViewController_->delegate = std::static_pointer_cast<ZPVidOraVCProtocol>(self);
    myWorkViewController_->hud = std::static_pointer_cast<HUDDelegate>(self);
    // A child first, so the list's set-up finds the navigation bar it makes opaque.
    addChildViewController(myWorkViewController_);
    const auto& content = myWorkViewController_->view();
    // The list fills the current bounds, and the autoresizing mask keeps it filling them when the
    // container resizes.
    content->setFrame({0, 0, view()->bounds().width(), view()->bounds().height()});
    content->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    view()->addSubview(content);
    myWorkViewController_->didMoveToParentViewController(this);
    // The list's view was added last, so an overlay still on screen would sit beneath it without
    // this.
    if (userHUD_ && userHUD_->superview()) view()->bringSubviewToFront(userHUD_.get());
}

void ZPMyWorksVC::removeMyWorkViewController() {
    if (!myWorkViewController_) return;
    myWorkViewController_->willMoveToParentViewController(nullptr);
    myWorkViewController_->view()->removeFromSuperview();
    myWorkViewController_->removeFromParentViewController();
    myWorkViewController_.reset();
}

void ZPMyWorksVC::clickRefresh() {
    if (myWorkViewController_) myWorkViewController_->clickRefresh();
}

// ---- opening what the list asks for

void ZPMyWorksVC::jumpListDetailWithVidOraData(const std::shared_ptr<Result>& vidOra) {
    performSegueWithIdentifier(kDetailSegue, vidOra);
}

void ZPMyWorksVC::jumpToTopicWithVidOraData(const std::shared_ptr<Result>& vidOra) { performSegueWithIdentifier(kTopicSegue, vidOra); }

void ZPMyWorksVC::jumpToTopicWithThemeData(const std::shared_ptr<Result>& theme) {
    auto topic = std::make_shared<Result>();
    // With a null theme the topic still opens, carrying a default theme_id.
    if (theme) topic->theme_id = theme->xx_id;
    performSegueWithIdentifier(kTopicSegue, topic);
}

void ZPMyWorksVC::prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) {
    auto destination = segue.destinationViewController();
    const auto* post = std::any_cast<std::shared_ptr<Result>>(&sender);
    // Only a non-null shared_ptr<Result> sender configures the destination; any other sender
    // leaves even the bottom bar setting untouched.
    if (!destination || !post || !*post) return;
    destination->setHidesBottomBarWhenPushed(true);
    if (segue.identifier() == kDetailSegue) ui::setValueForKey(destination.get(), "currentVidOra", std::any{*post});
    // The topic screen gets the theme id as an integer, not the Result.
    if (segue.identifier() == kTopicSegue) ui::setValueForKey(destination.get(), "themeID", std::any{(*post)->theme_id.integerValue()});
}

// ---- the overlay

// A fresh overlay for each showing: a message's delayed hide must not take down the next one.
std::shared_ptr<ui::ProgressHUD> ZPMyWorksVC::overlay() {
    // The old overlay was made with remove-on-hide, so hiding it here also takes it out of the
    // view.
    if (userHUD_) userHUD_->hide(false);
    userHUD_ = std::make_shared<ui::ProgressHUD>(view().get());
    userHUD_->setRemoveFromSuperViewOnHide(true);
    view()->addSubview(userHUD_);
    return userHUD_;
}

void ZPMyWorksVC::showHUD() {
    auto hud = overlay();
    hud->setMode(ui::ProgressHUDMode::Indeterminate);
    hud->setLabelText("");
    hud->show(true);
}

void ZPMyWorksVC::hideHUD() {
    // Hides only the latest overlay; with none shown this does nothing.
    if (userHUD_) userHUD_->hide(true);
}

void ZPMyWorksVC::showHUDwithMessage(const std::string& message) {
    if (message.empty()) {
        hideHUD();
        return;
    }
    auto hud = overlay();
    hud->setMode(ui::ProgressHUDMode::Text);
    hud->setYOffset(0);
    hud->setLabelText(message);
    hud->show(false);
    hud->hide(true, 1.2);
}
