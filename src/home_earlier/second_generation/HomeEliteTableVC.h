#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "home_earlier/second_generation/HomeVidOraFeedTableVC.h"
#include "model/ThemeFeatureDataInfo.h"
#include "model/ZPCartoonGroup.h"

// The earlier elite feed ("Main" / "homeEliteTableVC", page 0 of Home2ndContainerVC): the
// service's featured posts page by page, with cards for the featured themes and comic groups
// of the last pull-down after fixed numbers of posts; before every appearance it signs out,
// once, a user who comes from a version up to 1.6.9.1.
class HomeEliteTableVC : public HomeVidOraFeedTableVC {
public:
    static constexpr const char* kIdentifier = "homeEliteTableVC";
    static constexpr const char* kMaskEntry = "expressionMaskShow";

    HomeEliteTableVC();
    ~HomeEliteTableVC() override;

    int64_t vidOraCount = 0;
    std::vector<std::shared_ptr<ThemeFeatureDataInfo>> arrayAllTheme;
    std::vector<std::shared_ptr<ZPCartoonGroup>> arrayAllCollection;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void getListVidOra(const PageRequest& request) override;
    // The one-time sign-out after an upgrade from an old version.
    void showMaskAfterDelay();

    // The card markers that follow the post that makes the count `count`, in order.
    static std::vector<int64_t> cardMarkersAfter(int64_t count, size_t themes, size_t groups);
    // The number read from a stored version text: dots removed, from its first decimal digit
    // on; nothing when it holds no digit.
    static std::optional<int> versionNumber(const std::string& text);

    std::shared_ptr<ui::TableViewCell> processThemeCell(ui::TableView& tableView, long themeIndex);
    std::shared_ptr<ui::TableViewCell> processCollectionCell(ui::TableView& tableView, long collectionIndex);
    void showCollectionDetail(AttachIdButton& sender);

    const char* typeName() const override { return "HomeEliteTableVC"; }

protected:
    std::shared_ptr<ui::TableViewCell> cardCell(ui::TableView& tableView, const VidOraArticleInfo& marker) override;
    std::shared_ptr<ui::TableViewCell> newCardCell(const VidOraArticleInfo& marker) override;

private:
    void pageArrived(const PageRequest& request, std::optional<std::vector<std::shared_ptr<VidOraArticleInfo>>> posts,
                     std::optional<std::vector<std::shared_ptr<ThemeFeatureDataInfo>>> themes,
                     std::optional<std::vector<std::shared_ptr<ZPCartoonGroup>>> groups);
    std::shared_ptr<HomeEliteTableVC> eliteSelf();
};
