/*
 * Implements the shared behaviour of refresh strips on a scroll view: the label, spinner and
 * arrow, the moves between idle, pulling and refreshing, and the changes to the scroll view's
 * insets and offset. didMoveToSuperview hooks the pan recognizer once per scroll view, registers
 * as observer and calls the subclass's attached and then follow; willMoveToSuperview undoes this.
 * Pan events, observer callbacks and scrollViewDidChange all lead to follow, where subclasses call
 * setState. setState then fires refreshingStarted or refreshingEnded, and beginRefreshing posts
 * the block to the next run-loop turn.
 */
#include "platform/ui/RefreshControl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/base/RunLoop.h"
#include "platform/gfx/Context.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScrollView.h"

namespace ui {
namespace {

// A thin grey arrow pointing down (turned by the control's state).
class RefreshArrowView : public View {
public:
    RefreshArrowView() : View(gfx::Rect(0, 0, 15, 40)) {
        setBackgroundColor(gfx::Color::clear());
        setUserInteractionEnabled(false);
    }
    void draw(gfx::Context& context, const gfx::Rect&) override {
        const gfx::Rect b = bounds();
        context.setStrokeColor(gfx::Color::fromRGB255(150, 150, 150));
        context.setLineWidth(2);
        context.beginPath();
        context.moveTo(b.midX(), b.minY() + 2);
        context.addLineTo(b.midX(), b.maxY() - 2);
        context.moveTo(b.minX() + 2, b.maxY() - 8);
        context.addLineTo(b.midX(), b.maxY() - 2);
        context.addLineTo(b.maxX() - 2, b.maxY() - 8);
        context.strokePath();
    }
    const char* typeName() const override { return "RefreshArrowView"; }
};

// The pan recognizers that already report to the controls: one hook per scroll view, so
// replacing a header again and again adds nothing.
std::vector<std::weak_ptr<GestureRecognizer>>& refreshHookedPans() {
    // Function-local static shared by all controls; it holds weak pointers, so it never keeps a
    // recognizer alive.
    static std::vector<std::weak_ptr<GestureRecognizer>> pans;
    return pans;
}

void refreshHookPan(ScrollView& scrollView) {
    const auto& pan = scrollView.panGestureRecognizer();
    if (!pan) return;
    auto& pans = refreshHookedPans();
    // Recognizers whose scroll views are gone are pruned before the duplicate check, so the list
    // does not keep growing with dead entries.
    std::erase_if(pans, [](const auto& w) { return w.expired(); });
    for (auto& w : pans) {
        if (w.lock() == pan) return;
    }
    pans.push_back(pan);
    // Runs after the scroll view's own handler, so the offset and dragging state are current.
    pan->addTarget([](GestureRecognizer& r) {
        if (auto* sv = dynamic_cast<ScrollView*>(r.view())) RefreshControl::scrollViewDidChange(*sv);
    });
}

constexpr double kRefreshIndicatorGap = 25;

}  // namespace

RefreshControl::RefreshControl(RefreshingBlock block, double height)
    : View(gfx::Rect(0, 0, 320, height)), block_(std::move(block)) {
    setBackgroundColor(gfx::Color::clear());
    stateLabel_ = std::make_shared<Label>();
    stateLabel_->setFont(gfx::Font::boldSystem(14));
    stateLabel_->setTextColor(gfx::Color::fromRGB255(90, 90, 90));
    stateLabel_->setTextAlignment(gfx::TextAlignment::Center);
    stateLabel_->setBackgroundColor(gfx::Color::clear());
    addSubview(stateLabel_);
    spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    addSubview(spinner_);
    arrow_ = std::make_shared<RefreshArrowView>();
    arrow_->setHidden(true);
    addSubview(arrow_);
}

RefreshControl::~RefreshControl() = default;

ScrollView* RefreshControl::scrollView() const { return dynamic_cast<ScrollView*>(superview().get()); }

void RefreshControl::setTitle(std::string title, RefreshState state) {
    titles_[state] = std::move(title);
    updateTexts();
    setNeedsLayout();
}

std::string RefreshControl::titleForState(RefreshState state) const {
    auto it = titles_.find(state);
    return it == titles_.end() ? std::string() : it->second;
}

void RefreshControl::updateTexts() { stateLabel_->setText(titleForState(state_)); }

void RefreshControl::setShowsArrow(bool shows, bool pointsDown) {
    arrow_->setHidden(!shows);
    arrowPointsDown_ = pointsDown;
    setNeedsLayout();
}

void RefreshControl::setState(RefreshState state) {
    // Repeating the current state does nothing, so the spinner, texts and inset hooks run only on
    // a real change.
    if (state_ == state) return;
    const RefreshState old = state_;
    state_ = state;
    if (state == RefreshState::Refreshing) {
        spinner_->startAnimating();
    } else {
        spinner_->stopAnimating();
    }
    updateTexts();
    // Laid out now rather than at the next layout pass, so the arrow's turn and alpha and the
    // spinner's place match the new state at once.
    layoutSubviews();
    if (auto* sv = scrollView()) {
        // The inset hooks run only while attached: entering Refreshing calls refreshingStarted,
        // leaving it calls refreshingEnded, and Idle to Pulling or back calls neither.
        if (state == RefreshState::Refreshing) refreshingStarted(*sv);
        if (old == RefreshState::Refreshing) refreshingEnded(*sv);
    }
}

void RefreshControl::beginRefreshing() {
    if (state_ == RefreshState::Refreshing) return;
    // A strong reference for the whole call, so the control outlives setState even if something it
    // sets off drops the other owners.
    auto keep = weak_from_this().lock();
    setState(RefreshState::Refreshing);
    std::weak_ptr<View> weak = weak_from_this();
    base::RunLoop::main().post([weak] {
        auto self = std::static_pointer_cast<RefreshControl>(weak.lock());
        if (!self) return;
        // The block is copied before it runs, so a block that replaces itself through
        // setRefreshingBlock keeps running on its own copy.
        auto block = self->block_;
        if (block) block();
    });
}

void RefreshControl::endRefreshing() {
    if (state_ != RefreshState::Refreshing) return;
    auto keep = weak_from_this().lock();
    setState(RefreshState::Idle);
}

void RefreshControl::setAddedInsets(ScrollView& sv, double top, double bottom) {
    gfx::Insets in = sv.contentInset();
    // Only the difference from what this control added before is applied, so insets set by others
    // stay: with a bottom inset of 50, of which 44 was added here, setting 0 leaves 6.
    in.top += top - addedTop_;
    in.bottom += bottom - addedBottom_;
    addedTop_ = top;
    addedBottom_ = bottom;
    sv.setContentInset(in);
}

void RefreshControl::settleOffset(ScrollView& scrollView) {
    // Screens end refreshing and reload their rows in one turn, in either order: by the next
    // turn a page that came in lies under the strip's place, and the content stays where the
    // reader has it (the new rows where the strip was). With nothing new it springs back.
    std::weak_ptr<View> weak = scrollView.weak_from_this();
    base::RunLoop::main().post([weak] {
        auto view = weak.lock();
        auto* sv = dynamic_cast<ScrollView*>(view.get());
        // Skipped while a finger or the wheel still pulls; the offset is then left to the pull's
        // own end.
        if (!sv || isPulled(*sv)) return;
        const gfx::Point p = sv->contentOffset();
        const gfx::Point lo = sv->minimumContentOffset(), hi = sv->maximumContentOffset();
        // Only y is clamped, with an animated move: y 30 with a maximum of 0 goes to 0, and an
        // offset already in range is left alone.
        const gfx::Point to{p.x, std::clamp(p.y, lo.y, hi.y)};
        if (!(to == p)) sv->setContentOffset(to, true);
    });
}

bool RefreshControl::isPulled(const ScrollView& sv) { return sv.isDragging() || sv.isPulledByWheel(); }

bool RefreshControl::takesWheelPull(const ScrollView& sv, double dy) {
    if (dy == 0 || !sv.bounces()) return false;
    // A positive dy pulls past the end (edge 1), a negative one past the top (edge -1); only
    // shown, non-refreshing controls on that edge count.
    const int edge = dy > 0 ? 1 : -1;
    for (const auto& sub : sv.subviews()) {
        auto* control = dynamic_cast<const RefreshControl*>(sub.get());
        if (control && !control->isHidden() && !control->isRefreshing() && control->pulledEdge() == edge) return true;
    }
    return false;
}

bool RefreshControl::dragJustEnded(ScrollView& sv) {
    const bool pulled = isPulled(sv);
    // True only on the first call after a pull ends: pulled, pulled, released gives false, false,
    // true, and a further released call gives false.
    const bool ended = wasDragging_ && !pulled;
    wasDragging_ = pulled;
    return ended;
}

void RefreshControl::setHidden(bool hidden) {
    const bool was = isHidden();
    View::setHidden(hidden);
    if (was == hidden) return;
    if (auto* sv = scrollView()) hiddenChanged(*sv);
}

void RefreshControl::willMoveToSuperview(View* newSuperview) {
    // Detaches from the current scroll view when moving anywhere else, including to no superview;
    // moving to the same scroll view keeps the attachment.
    if (auto* sv = scrollView(); sv && newSuperview != sv) detachFrom(*sv);
}

void RefreshControl::detachFrom(ScrollView& sv) {
    sv.removeObserver(this);
    // Leaving quietly: the insets go back, no block runs.
    if (state_ != RefreshState::Idle) {
        state_ = RefreshState::Idle;
        spinner_->stopAnimating();
        updateTexts();
    }
    setAddedInsets(sv, 0, 0);
    wasDragging_ = false;
}

void RefreshControl::didMoveToSuperview() {
    auto* sv = scrollView();
    if (!sv) return;
    refreshHookPan(*sv);
    // Registered as a shared_ptr and removed in detachFrom by raw pointer; attached runs before
    // follow, so the subclass's insets are in place before the strip is positioned.
    sv->addObserver(std::static_pointer_cast<RefreshControl>(shared_from_this()));
    attached(*sv);
    follow(*sv);
}

bool RefreshControl::startsWhenPullEnds(const ScrollView& scrollView, int edge) const {
    return superview().get() == &scrollView && !isHidden() && pulledEdge() == edge && state() == RefreshState::Pulling;
}

void RefreshControl::scrollViewDidMove(ScrollView& scrollView) {
    auto keep = weak_from_this().lock();
    if (superview().get() == &scrollView) follow(scrollView);
}

void RefreshControl::scrollViewDidChange(ScrollView& scrollView) {
    // Shared pointers are gathered first, so each control stays alive and the loop survives a
    // follow that changes the subview list; the superview check skips a control removed meanwhile.
    std::vector<std::shared_ptr<RefreshControl>> controls;
    for (const auto& sub : scrollView.subviews()) {
        if (auto c = std::dynamic_pointer_cast<RefreshControl>(sub)) controls.push_back(std::move(c));
    }
    for (auto& c : controls) {
        if (c->superview().get() == &scrollView) c->follow(scrollView);
    }
}

double RefreshControl::layoutTexts() {
    const gfx::Rect b = bounds();
    stateLabel_->setFrame(gfx::Rect(0, 0, b.width(), b.height()));
    // The label fills the strip and centres its text; a hidden label or empty text counts as no
    // width.
    if (stateLabel_->isHidden() || stateLabel_->text().empty()) return 0;
    return stateLabel_->sizeThatFits({0, 0}).width;
}

void RefreshControl::layoutSubviews() {
    const gfx::Rect b = bounds();
    const double textWidth = layoutTexts();
    // With text, the indicators sit the gap left of the text: bounds 320 wide and text 100 wide
    // give x = 160 - 50 - 25 = 85; without text they are centred.
    const double cx = textWidth > 0 ? b.width() / 2 - textWidth / 2 - kRefreshIndicatorGap : b.width() / 2;
    const gfx::Point c{cx, b.height() / 2};
    spinner_->sizeToFit();
    spinner_->setCenter(c);
    arrow_->setCenter(c);
    // The arrow is drawn pointing down and turned half a circle when up is true: with pointsDown,
    // idle points down and pulling points up; without it, the reverse.
    const bool up = (state_ == RefreshState::Pulling) == arrowPointsDown_;
    arrow_->setTransform(up ? gfx::AffineTransform::makeRotation(std::numbers::pi) : gfx::AffineTransform());
    // While refreshing, the spinner takes the arrow's place, so the arrow is made transparent
    // rather than hidden, which keeps setShowsArrow's choice.
    arrow_->setAlpha(state_ == RefreshState::Refreshing ? 0 : 1);
}

// ---- attachment

void setRefreshHeader(ScrollView& scrollView, std::shared_ptr<RefreshHeader> header) {
    auto keep = header;
    // Iterates over a copy, since removeFromSuperview changes the subview list; every header other
    // than the new one is removed.
    for (auto& sub : std::vector<std::shared_ptr<View>>(scrollView.subviews())) {
        if (sub != header && dynamic_cast<RefreshHeader*>(sub.get())) sub->removeFromSuperview();
    }
    if (header && header->superview().get() != &scrollView) scrollView.addSubview(header);
}

std::shared_ptr<RefreshHeader> refreshHeader(const ScrollView& scrollView) {
    for (const auto& sub : scrollView.subviews()) {
        if (auto h = std::dynamic_pointer_cast<RefreshHeader>(sub)) return h;
    }
    return nullptr;
}

void setRefreshFooter(ScrollView& scrollView, std::shared_ptr<RefreshFooter> footer) {
    auto keep = footer;
    for (auto& sub : std::vector<std::shared_ptr<View>>(scrollView.subviews())) {
        if (sub != footer && dynamic_cast<RefreshFooter*>(sub.get())) sub->removeFromSuperview();
    }
    if (footer && footer->superview().get() != &scrollView) scrollView.addSubview(footer);
}

std::shared_ptr<RefreshFooter> refreshFooter(const ScrollView& scrollView) {
    for (const auto& sub : scrollView.subviews()) {
        if (auto f = std::dynamic_pointer_cast<RefreshFooter>(sub)) return f;
    }
    return nullptr;
}

}  // namespace ui
