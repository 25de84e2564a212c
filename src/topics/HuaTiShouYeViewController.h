#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/HuaTiShouYeCellData.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ListPaging.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "topics/HuaTiShouYeCells.h"

namespace ui {
class Button;
class RefreshHeader;
class RefreshBackFooter;
}  // namespace ui

// One row of the topic home: the strip row holds the pinned list itself (only ever row 0),
// any other row one topic.
using HuaTiShouYeRow = std::variant<std::shared_ptr<HuaTiTopicList>, std::shared_ptr<HuaTiShouYeCellData>>;

// The topic home, root of the topics tab ("Main" / "HuaTiShouYeViewController"), titled "话题":
// the strip of pinned topics, then the topics the signed-in user administers (crowned,
// "管理中"), then all others, page after page ("list_theme_main"). A topic opens its page
// (HuaTiErJiViewController); the search control opens the topic search. The search and the
// topic chooser take their recommended topics from `arrayBottom` (see rowsOfTopicsTab).
class HuaTiShouYeViewController : public ui::ViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public ui::GestureRecognizerDelegate,
                                  public HuaTiShouYeTopLabelsTableViewCellDelegate {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "HuaTiShouYeViewController";
    static constexpr double kStripHeight = 155;
    static constexpr double kNoticeSeconds = 1.5;

    HuaTiShouYeViewController();
    ~HuaTiShouYeViewController() override;

    // The rows of the topic home at the root of the topics tab (AppState's tab bar, tab 1), or
    // none when the tab bar or the screen is not there.
    static std::vector<HuaTiShouYeRow> rowsOfTopicsTab();

    // Back to page 0 and request it. The tab bar calls this once when it loads (before this
    // screen's view exists), so the topics are ready before the tab is opened; only the reply
    // of the latest header refresh is used, and a page asked before it is dropped.
    void headerRereshing();
    // The next page, appended; nothing is asked while a page or a header refresh is on its way.
    void footerRereshing();
    // "Home2ndRefresh": the pull-to-refresh starts as if the user had pulled.
    void home2ndRefresh();
    void btnEventSearch();
    void topLabelItemClicked(const std::shared_ptr<HuaTiShouYeCellData>& topic) override;

    // The page the next pull-up asks for.
    int64_t iPageNO() const { return paging_.page(); }
    const HuaTiTopicList& arrayTopLabels() const { return *arrayTopLabels_; }
    const std::vector<HuaTiShouYeRow>& arrayBottom() const { return arrayBottom_; }
    const std::vector<std::string>& arrayAdmin() const { return arrayAdmin_; }
    const std::shared_ptr<ui::TableView>& tabView() const { return tabView_; }
    const std::shared_ptr<ui::Button>& searchButton() const { return searchButton_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    const char* typeName() const override { return "HuaTiShouYeViewController"; }

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, long section) override;
    double heightForFooterInSection(ui::TableView& tableView, long section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;

private:
    std::shared_ptr<HuaTiShouYeViewController> self();
    void processResult(HuaTiShouYePage page, int64_t pageNumber);
    void requestFailed(bool header);
    void openTopic(const std::shared_ptr<HuaTiShouYeCellData>& topic);
    void layoutTopicHome();
    bool isStripRow(long row) const;

    ui::ListPaging paging_;
    // Whether the rows shown were filled signed in (their "管理中" badges depend on it).
    bool rowsFilledSignedIn_ = false;
    std::shared_ptr<HuaTiTopicList> arrayTopLabels_;
    std::vector<HuaTiShouYeRow> arrayBottom_;
    std::vector<std::string> arrayAdmin_;
    std::shared_ptr<ui::TableView> tabView_;
    std::shared_ptr<ui::View> searchBar_;
    std::shared_ptr<ui::Button> searchButton_;
    std::shared_ptr<ui::RefreshHeader> header_;
    std::shared_ptr<ui::RefreshBackFooter> footer_;
    base::ObserverToken refreshObserver_;
};
