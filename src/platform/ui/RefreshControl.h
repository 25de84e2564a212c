#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace ui {

class ScrollView;
class Label;
class ActivityIndicatorView;
class RefreshHeader;
class RefreshFooter;

enum class RefreshState { Idle, Pulling, Refreshing };

// The common part of the pull-to-refresh header and footers: a strip at an edge of a scroll
// view's content with a state text, a spinner and (for the pulled kinds) an arrow. It lives
// as a subview of its scroll view (see setRefreshHeader / setRefreshFooter), follows the
// scroll view's offset, and runs its refreshing block when a pull or the code starts it.
//
// The block runs in the next turn of the main run loop after refreshing begins, never inside
// beginRefreshing, also when the control or its list is hidden or off screen: the caller
// finishes its own step first, as it would on the phone while the strip slides in. A
// control that is gone by then runs nothing.
//
// Tables and collection views tell their controls of every offset and content size change;
// on a plain scroll view the controls follow the drags and the wheel's pulls only (the
// controls observe their scroll view's pan and, as ScrollViewObservers, its wheel's pulls).
class RefreshControl : public View, public ScrollViewObserver {
public:
    using RefreshingBlock = std::function<void()>;

    RefreshControl(RefreshingBlock block, double height);
    ~RefreshControl() override;

    void setRefreshingBlock(RefreshingBlock block) { block_ = std::move(block); }
    RefreshState state() const { return state_; }
    bool isRefreshing() const { return state_ == RefreshState::Refreshing; }
    // No effect while refreshing.
    void beginRefreshing();
    // Back to idle; the strip slides away. No effect unless refreshing.
    void endRefreshing();

    // Per-state texts; an empty text shows nothing in that state.
    void setTitle(std::string title, RefreshState state);
    std::string titleForState(RefreshState state) const;
    const std::shared_ptr<Label>& stateLabel() const { return stateLabel_; }
    const std::shared_ptr<ActivityIndicatorView>& activityIndicator() const { return spinner_; }
    // The scroll view this control is attached to, or nullptr.
    ScrollView* scrollView() const;

    // Lists call this whenever their offset, content size or layout changed.
    static void scrollViewDidChange(ScrollView& scrollView);
    // Whether a notch of the wheel past the top (dy < 0) or the end (dy > 0) of the scroll view
    // pulls it (ScrollView::pullByWheel): a shown header or back footer waits at that edge, not
    // refreshing, and the content bounces.
    static bool takesWheelPull(const ScrollView& scrollView, double dy);

    void scrollViewDidMove(ScrollView& scrollView) override;
    // Armed (pulling) by a pull past its edge. An auto footer never is: it starts as a pull
    // shows it, or when a short list's pull ends, and the pull lasts for slow notches too, so
    // a wheel turned slowly at the end asks once a pull.
    bool startsWhenPullEnds(const ScrollView& scrollView, int edge) const override;

    void setHidden(bool hidden) override;
    void willMoveToSuperview(View* newSuperview) override;
    void didMoveToSuperview() override;
    void layoutSubviews() override;
    const char* typeName() const override { return "RefreshControl"; }

protected:
    // Places the strip and moves between idle and pulling for the scroll view's state.
    virtual void follow(ScrollView& scrollView) = 0;
    // The edge a pull past which arms (or, for an auto footer, shows) this control: -1 the top,
    // 1 the end, 0 none.
    virtual int pulledEdge() const { return 0; }
    // A finger or the wheel pulls the content now.
    static bool isPulled(const ScrollView& scrollView);
    // The inset changes of each kind when it starts and stops refreshing on a scroll view.
    virtual void refreshingStarted(ScrollView& scrollView) {}
    virtual void refreshingEnded(ScrollView& scrollView) {}
    virtual void attached(ScrollView& scrollView) {}
    virtual void hiddenChanged(ScrollView& scrollView) {}
    // Places the texts and returns the width of the widest one shown (0: none), which the
    // arrow and spinner stand to the left of.
    virtual double layoutTexts();
    // The texts for the current state.
    virtual void updateTexts();

    void setState(RefreshState state);
    // How much this control added to its scroll view's top and bottom insets.
    void setAddedInsets(ScrollView& scrollView, double top, double bottom);
    double addedTop() const { return addedTop_; }
    double addedBottom() const { return addedBottom_; }
    // Moves the offset into the allowed range (after an inset shrank) in the next turn, unless a
    // finger holds it then.
    static void settleOffset(ScrollView& scrollView);
    // The drag ended since the last follow.
    bool dragJustEnded(ScrollView& scrollView);

    void setShowsArrow(bool shows, bool pointsDown);
    const std::shared_ptr<View>& arrowView() const { return arrow_; }

private:
    void detachFrom(ScrollView& scrollView);

    RefreshingBlock block_;
    RefreshState state_ = RefreshState::Idle;
    std::map<RefreshState, std::string> titles_;
    std::shared_ptr<Label> stateLabel_;
    std::shared_ptr<ActivityIndicatorView> spinner_;
    std::shared_ptr<View> arrow_;
    bool arrowPointsDown_ = true;
    double addedTop_ = 0;
    double addedBottom_ = 0;
    bool wasDragging_ = false;
};

// A scroll view carries at most one header and one footer; setting one replaces (and ends)
// the previous one, nullptr removes it.
void setRefreshHeader(ScrollView& scrollView, std::shared_ptr<RefreshHeader> header);
std::shared_ptr<RefreshHeader> refreshHeader(const ScrollView& scrollView);
void setRefreshFooter(ScrollView& scrollView, std::shared_ptr<RefreshFooter> footer);
std::shared_ptr<RefreshFooter> refreshFooter(const ScrollView& scrollView);

}  // namespace ui
