#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace ui {
class Button;
class ScrollView;
}  // namespace ui

namespace ext {

// A header over two (or more) lists side by side: the header (headerHeight high) and a tab
// bar of buttons (tabBarHeight high) sit above the list on show, and move up with it as it
// scrolls until only the tab bar is left. Swiping sideways or tapping a tab changes the list;
// the new list is put where the header stays in place. Pulling a list down past its top
// stretches the stretch view (the header picture): its top moves up by the pull, its bottom
// stays.
class PagingHeaderView : public ui::View {
public:
    PagingHeaderView(const gfx::Rect& frame, std::shared_ptr<ui::View> header, double headerHeight,
                     std::vector<std::shared_ptr<ui::Button>> tabButtons, double tabBarHeight,
                     std::vector<std::shared_ptr<ui::ScrollView>> contentViews);
    ~PagingHeaderView() override;

    int currentPage() const { return current_; }
    void setCurrentPage(int page, bool animated);
    void setPageChanged(std::function<void(int page)> changed) { pageChanged_ = std::move(changed); }
    // Its frame now is its frame at rest.
    void setStretchView(std::shared_ptr<ui::View> view);

    const std::shared_ptr<ui::ScrollView>& pager() const { return pager_; }
    const std::shared_ptr<ui::View>& headerContainer() const { return container_; }
    const std::vector<std::shared_ptr<ui::ScrollView>>& contentViews() const { return contents_; }
    // How far the header has moved up (0 … headerHeight) and how far the list is pulled down.
    double headerOffset() const { return headerOffset_; }
    double stretch() const { return stretch_; }

    // Follows the list on show (runs at the end of every run-loop turn).
    void syncHeader();

    void layoutSubviews() override;
    std::shared_ptr<ui::View> hitTest(const gfx::Point& point, const ui::Event* event) override;
    const char* typeName() const override { return "PagingHeaderView"; }

private:
    class PagerObserver;
    friend class PagerObserver;
    void pagerScrolled();
    void alignList(int page);
    double topInset() const { return headerHeight_ + tabBarHeight_; }

    std::shared_ptr<ui::View> header_;
    double headerHeight_;
    std::vector<std::shared_ptr<ui::Button>> tabs_;
    double tabBarHeight_;
    std::vector<std::shared_ptr<ui::ScrollView>> contents_;
    std::shared_ptr<ui::ScrollView> pager_;
    std::shared_ptr<PagerObserver> observer_;
    std::shared_ptr<ui::View> container_;
    std::shared_ptr<ui::View> tabBar_;
    std::shared_ptr<ui::View> stretchView_;
    gfx::Rect stretchRest_;
    std::function<void(int)> pageChanged_;
    int current_ = 0;
    double headerOffset_ = 0;
    double stretch_ = 0;
    int turnObserver_ = -1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ext
