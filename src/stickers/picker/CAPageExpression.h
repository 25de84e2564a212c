#pragma once
#include <memory>
#include <set>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

class BottomVC;
class LeftTableView;

// What the pager tells the picker (both optional).
class CAPageExpressionDelegate {
public:
    virtual ~CAPageExpressionDelegate() = default;
    // Just before a page is attached.
    virtual void willMoveToPage(ui::ViewController& controller, long index) {}
    // A user's swipe came to rest on that page.
    virtual void didMoveToPage(ui::ViewController& controller, long index) {}
};

// The picker's horizontal pager: the kind pages side by side in one paging scroll view. A page
// is attached (its view put in the scroll view, the page made a child) only when it is about
// to be seen, and the pages attached on the way are detached again when scrolling comes to
// rest, so normally one page and during a swipe at most three are in the scroll view. The
// picker's kind bar is its menu: it hears the page under the offset at every scroll event.
class CAPageExpression : public ui::ViewController, public ui::ScrollViewDelegate {
public:
    static constexpr double kMoveDuration = 0.15;
    enum ScrollDirection : unsigned { TowardsHigherPages = 0, TowardsLowerPages = 1, Neither = 2 };

    // The options are not read.
    static std::shared_ptr<CAPageExpression> initWithViewControllers(
        std::vector<std::shared_ptr<ui::ViewController>> controllers, const gfx::Rect& frame,
        const nlohmann::json* options = nullptr);
    CAPageExpression();

    void setDelegate(std::weak_ptr<CAPageExpressionDelegate> delegate) { delegate_ = std::move(delegate); }
    void setBottomVC(std::weak_ptr<BottomVC> bottom) { bottomVC_ = std::move(bottom); }
    void setLeftTableView(std::weak_ptr<LeftTableView> list) { leftTableView_ = std::move(list); }
    std::shared_ptr<LeftTableView> leftTableView() const { return leftTableView_.lock(); }

    const std::vector<std::shared_ptr<ui::ViewController>>& controllerArray() const { return controllerArray_; }
    const std::shared_ptr<ui::ScrollView>& controllerScrollView() const { return controllerScrollView_; }
    long currentPageIndex() const { return currentPageIndex_; }
    long lastPageIndex() const { return lastPageIndex_; }
    const std::set<long>& pagesAddedSet() const { return pagesAddedSet_; }
    bool didTapMenuItemToScroll() const { return didTapMenuItemToScroll_; }
    // Whether page `index`'s view is in the scroll view.
    bool isPageAttached(long index) const;

    // Moves to a page from code (bar taps, pointing at a package).
    void handleMenuItemTap(double index);
    void addPageAtIndex(long index);
    void removePageAtIndex(long index);

    void viewDidLayoutSubviews() override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    const char* typeName() const override { return "CAPageExpression"; }

private:
    void setExpressionVC(const gfx::Rect& frame);
    void configureUserInterface();
    static bool orientationIsPortrait();
    double pageWidth() const;
    double pageHeight() const;
    long pageCount() const { return static_cast<long>(controllerArray_.size()); }
    bool inRange(long index) const { return index >= 0 && index < pageCount(); }
    void attachIntoSet(long index);

    std::vector<std::shared_ptr<ui::ViewController>> controllerArray_;
    std::shared_ptr<ui::ScrollView> controllerScrollView_;
    std::weak_ptr<CAPageExpressionDelegate> delegate_;
    std::weak_ptr<BottomVC> bottomVC_;
    std::weak_ptr<LeftTableView> leftTableView_;
    long currentPageIndex_ = 0;
    long lastPageIndex_ = 0;
    std::set<long> pagesAddedSet_;
    bool didScrollAlready_ = false;
    double lastControllerScrollViewContentOffset_ = 0;
    unsigned lastScrollDirection_ = Neither;
    long startingPageForScroll_ = 0;
    bool didTapMenuItemToScroll_ = false;
    bool currentOrientationIsPortrait_ = true;
    bool didLayoutSubviewsAfterRotation_ = false;
    gfx::Size viewSize_;
};
