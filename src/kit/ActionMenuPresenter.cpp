/*
 * Turns a screen's menu entries into an action sheet and routes the choice back to that screen's
 * named actions. showActionSheet drops entries whose name the screen never registered, then shows
 * the rest with the entries attached to the sheet. On dismissal, the button index maps back to its
 * entry, and actionMenuStep decides whether to run it now, ask first, or only give a notice. A
 * question alert carries the method name, and clickedButtonAtIndex runs it. The presenter keeps no
 * state of its own: the sheet and the alert carry everything, and the screen is found by casting
 * this.
 */
#include "kit/ActionMenuPresenter.h"

#include "kit/ActionSheetZingbo.h"
#include "kit/AlertViewZingbo.h"
#include "platform/base/Log.h"
#include "platform/ui/ViewController.h"

ActionMenuPresenter::~ActionMenuPresenter() = default;

// The presenter is a mix-in, so the screen is found by cast; when the object is no ViewController
// this is null and every method below does nothing.
ui::ViewController* ActionMenuPresenter::presentingScreen() { return dynamic_cast<ui::ViewController*>(this); }

std::shared_ptr<ActionSheetZingbo> ActionMenuPresenter::showActionSheet(
    const std::vector<std::shared_ptr<ActionItemData>>& items) {
    auto* screen = presentingScreen();
    if (!screen) return nullptr;
    // Filtering before building the titles keeps button indices equal to arrayItems indices: with
    // entries A, B (unregistered) and C, the buttons are A and C, and index 1 picks C.
    std::vector<std::shared_ptr<ActionItemData>> offered;
    for (const auto& item : items) {
        if (!item) continue;
        if (!screen->hasAction(item->strFunction)) {
            base::Log::linef("action menu: %s has no action \"%s\"; entry \"%s\" left out", screen->typeName(),
                             item->strFunction.c_str(), item->strTitle.c_str());
            continue;
        }
        offered.push_back(item);
    }
    if (offered.empty()) return nullptr;
    // weak_from_this locks to null unless the screen is owned by a std::shared_ptr; the cast then
    // reaches the delegate base of that same object.
    auto delegate = std::dynamic_pointer_cast<ui::ActionSheetDelegate>(screen->weak_from_this().lock());
    if (!delegate) {
        base::Log::line("action menu: the presenting screen is not shared; no sheet");
        return nullptr;
    }
    std::vector<std::string> titles;
    for (const auto& item : offered) titles.push_back(item->strTitle);
    auto sheet = std::make_shared<ActionSheetZingbo>("", delegate, "取消", "", std::move(titles));
    // The sheet keeps the filtered entries, so the dismissal can map an index back without any
    // presenter state.
    sheet->arrayItems = std::move(offered);
    sheet->show();
    return sheet;
}

bool ActionMenuPresenter::runActionFunction(const std::string& strFunction) {
    auto* screen = presentingScreen();
    return screen && screen->performAction(strFunction);
}

std::shared_ptr<AlertViewZingbo> ActionMenuPresenter::askBeforeRunning(const std::string& message,
                                                                       const std::string& strFunction) {
    return showAlert(message, strFunction, true);
}

std::shared_ptr<AlertViewZingbo> ActionMenuPresenter::showNotice(const std::string& message,
                                                                 const std::string& strFunction) {
    return showAlert(message, strFunction, false);
}

std::shared_ptr<AlertViewZingbo> ActionMenuPresenter::showAlert(const std::string& message,
                                                                const std::string& strFunction, bool question) {
    auto* screen = presentingScreen();
    if (!screen) return nullptr;
    auto delegate = std::dynamic_pointer_cast<ui::AlertViewDelegate>(screen->weak_from_this().lock());
    if (!delegate) {
        base::Log::line("action menu: the presenting screen is not shared; no alert");
        return nullptr;
    }
    // A question has "否" at index 0 and "是的" at index 1; a notice has only index 0, which is why
    // its method can never run.
    auto alert = question ? std::make_shared<AlertViewZingbo>("", message, delegate, "否", std::vector<std::string>{"是的"})
                          : std::make_shared<AlertViewZingbo>("", message, delegate, "确定");
    alert->strFunction = strFunction;
    alert->show();
    return alert;
}

// The default runs every entry at once; the entry is unused here.
ActionMenuStep ActionMenuPresenter::actionMenuStep(const ActionItemData&) { return {}; }

void ActionMenuPresenter::didDismissWithButtonIndex(ui::ActionSheet& actionSheet, long buttonIndex) {
    auto* sheet = dynamic_cast<ActionSheetZingbo*>(&actionSheet);
    // This also rejects negative indices and the cancel button, whose index is at or past the
    // entry count.
    if (!sheet || buttonIndex < 0 || static_cast<size_t>(buttonIndex) >= sheet->arrayItems.size()) return;
    const auto item = sheet->arrayItems[static_cast<size_t>(buttonIndex)];
    if (!item) return;
    const ActionMenuStep step = actionMenuStep(*item);
    switch (step.kind) {
    case ActionMenuStep::Kind::Run: runActionFunction(item->strFunction); break;
    case ActionMenuStep::Kind::Ask: askBeforeRunning(step.message, item->strFunction); break;
    case ActionMenuStep::Kind::Notice: showNotice(step.message, item->strFunction); break;
    }
}

void ActionMenuPresenter::clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) {
    auto* alert = dynamic_cast<AlertViewZingbo*>(&alertView);
    // Any index but 1 is ignored, including "否" and "确定".
    if (!alert || buttonIndex != 1) return;
    runActionFunction(alert->strFunction);
}
