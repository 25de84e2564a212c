#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class ScrollView;
}  // namespace ui

namespace ext {

struct PageMenuOptions {
    gfx::Color menuBackground = gfx::Color::white();
    gfx::Color pageBackground = gfx::Color::white();
    gfx::Color indicatorColor = gfx::Color::fromRGB255(247, 114, 110);
    double indicatorHeight = 1.5;
    gfx::Color hairlineColor = gfx::Color::fromRGB255(200, 199, 204);
    gfx::Font itemFont = gfx::Font::named("HelveticaNeue", 14);
    double menuHeight = 40;
    double itemWidth = 50;
    double itemMargin = 15;
    bool centerItems = true;
    gfx::Color selectedTitleColor = gfx::Color::fromRGB255(247, 114, 110);
    gfx::Color unselectedTitleColor = gfx::Color::darkGray();
    // A page view keeps the height it gave itself (a list that sizes itself on appearance);
    // the menu then places it and sets its width only.
    bool pagesKeepTheirHeight = false;
};

// One page: its title in the menu and its view, given or made when first needed.
struct PageMenuPage {
    std::string title;
    std::shared_ptr<ui::View> view;
    std::function<std::shared_ptr<ui::View>()> makeView;
};

// A row of page titles with an underline under the selected one, over pages side by side
// that page sideways. A tap on a title or a swipe changes the page; the callbacks hear it.
// A page's view is made when it or a neighbour comes on show.
class PageMenu : public ui::View {
public:
    PageMenu(const gfx::Rect& frame, std::vector<PageMenuPage> pages, PageMenuOptions options = {});
    ~PageMenu() override;

    int currentPageIndex() const { return current_; }
    void moveToPage(int index, bool animated = true);
    void setWillMoveToPage(std::function<void(int index)> callback) { willMove_ = std::move(callback); }
    void setDidMoveToPage(std::function<void(int index)> callback) { didMove_ = std::move(callback); }

    size_t pageCount() const { return pages_.size(); }
    // The page's view, or nullptr while it has not been made.
    std::shared_ptr<ui::View> pageView(int index) const;
    std::shared_ptr<ui::Button> menuItem(int index) const;
    const std::shared_ptr<ui::View>& selectionIndicator() const { return indicator_; }
    const std::shared_ptr<ui::ScrollView>& menuScrollView() const { return menu_; }
    const std::shared_ptr<ui::ScrollView>& pagesScrollView() const { return pager_; }

    void layoutSubviews() override;
    const char* typeName() const override { return "PageMenu"; }

private:
    class PagerObserver;
    friend class PagerObserver;
    gfx::Rect itemFrame(int index) const;
    void loadAround(int index);
    void select(int index);
    void pagerSettled();

    std::vector<PageMenuPage> pages_;
    PageMenuOptions options_;
    std::shared_ptr<ui::ScrollView> menu_;
    std::shared_ptr<ui::ScrollView> pager_;
    std::shared_ptr<PagerObserver> observer_;
    std::vector<std::shared_ptr<ui::Button>> items_;
    std::shared_ptr<ui::View> indicator_;
    std::shared_ptr<ui::View> hairline_;
    std::function<void(int)> willMove_, didMove_;
    int current_ = 0;
};

}  // namespace ext
