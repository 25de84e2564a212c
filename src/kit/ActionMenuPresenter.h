#pragma once
#include <memory>
#include <string>
#include <vector>

#include "kit/ActionItemData.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"

class ActionSheetZingbo;
class AlertViewZingbo;
namespace ui {
class ViewController;
}

// How a chosen menu entry goes on (the presenting screen decides, entry by entry).
struct ActionMenuStep {
    enum class Kind {
        Run,     // run the entry's method at once
        Ask,     // a question with "否" and "是的"; "是的" runs the method
        Notice,  // a notice with "确定" alone; the method never runs
    };
    Kind kind = Kind::Run;
    std::string message;  // the alert's text for Ask and Notice
};

// What a screen with "more" menus mixes in, next to ui::ViewController:
//
//   class PostScreen : public ui::ViewController, public ActionMenuPresenter {
//       void viewDidLoad() override {
//           registerAction("deleteVidOra", [this] { deleteVidOra(); });   // the one place
//           ...
//       }
//       ActionMenuStep actionMenuStep(const ActionItemData& item) override { ... }
//   };
//
// Entries name their method by the screen's named-action table (ViewController::
// registerAction); a name the table lacks is never offered as an entry and never runs. The
// screen must be owned by a std::shared_ptr (it is the sheet's and the alert's delegate, held
// weakly).
class ActionMenuPresenter : public ui::ActionSheetDelegate, public ui::AlertViewDelegate {
public:
    ~ActionMenuPresenter() override;

    // An ActionSheetZingbo with no title, this screen as its delegate, "取消" as the cancel
    // button, no destructive button and the entries' titles in order (any number of them: an
    // administrator's topic menu has five), carrying the entries, shown over the key window.
    // Entries whose method the table lacks are left out first (with a console line); with no
    // entry left nothing is shown (nullptr).
    std::shared_ptr<ActionSheetZingbo> showActionSheet(const std::vector<std::shared_ptr<ActionItemData>>& items);

    // Runs the named method at once; false (nothing runs) when the table lacks it.
    bool runActionFunction(const std::string& strFunction);
    // A question: no title, `message`, "否" and "是的"; "是的" runs `strFunction`.
    std::shared_ptr<AlertViewZingbo> askBeforeRunning(const std::string& message, const std::string& strFunction);
    // A notice: no title, `message`, "确定" alone; it carries `strFunction` but never runs it.
    std::shared_ptr<AlertViewZingbo> showNotice(const std::string& message, const std::string& strFunction);

    // The sheet's dismissal: the cancel button (index at or past the number of entries) does
    // nothing; any other index goes on as actionMenuStep says for that entry.
    void didDismissWithButtonIndex(ui::ActionSheet& actionSheet, long buttonIndex) override;
    // The alert's buttons: index 1 ("是的") runs its method; index 0 ("否" or "确定") nothing.
    void clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

protected:
    // Step 2 of the dispatch: at once (the default), after a question, or only a notice.
    virtual ActionMenuStep actionMenuStep(const ActionItemData& item);

private:
    ui::ViewController* presentingScreen();
    std::shared_ptr<AlertViewZingbo> showAlert(const std::string& message, const std::string& strFunction,
                                               bool question);
};
