#pragma once
#include <memory>
#include <vector>

#include "model/ExpressionKind.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ViewController.h"
#include "stickers/picker/BottomVC.h"
#include "stickers/picker/CAPageExpression.h"
#include "stickers/picker/ExpDetailVC.h"
#include "stickers/picker/LeftTableView.h"

class AppState;

// The editor that presented the picker: it gets the chosen sticker's picture.
class ExpressionVCProtocol {
public:
    virtual ~ExpressionVCProtocol() = default;
    // Once per pick, before the picker dismisses itself; no picture when none could be read.
    virtual void shouldGetExpression(const gfx::Image& image) = 0;
};

// The editors' sticker picker: the user's sticker kinds as horizontal pages (the history kind
// "历史" first), the package column on the left, the kind bar at the bottom, a close button
// and the shop button. The four pieces are kept in step here. A picked sticker's picture goes
// to the expression delegate and the picker dismisses itself.
//
// The editors keep a picker and present it again, so the appearance steps run at every
// presentation: the first opens on the first service kind, later ones restore the package row
// selected when the picker last went away, and a package left pending in the app state (by the
// shop's package detail or the editor) is pointed at.
class ExpressionVC : public ui::ViewController,
                     public LeftTableViewDelegate,
                     public BottomVCDelegate,
                     public ExpDetailVCDelegate,
                     public ExpDetailVCProtocol,
                     public ExpDetailVCListDelegate,
                     public CAPageExpressionDelegate {
public:
    static constexpr int64_t kHistoryKindId = LeftTableView::kHistoryKindId;
    static constexpr const char* kCloseNotification = "closeExpression";
    static constexpr const char* kTipEntry = "expressionMaskShow";
    static constexpr double kFirstKindDelay = 0.5;
    static constexpr double kTipDelay = 1.0;
    static constexpr double kPointScrollDelay = 1.0;

    ExpressionVC() = default;

    void setExpressionDelegate(std::weak_ptr<ExpressionVCProtocol> delegate) { expressionDelegate_ = std::move(delegate); }

    // The kinds in page order (the history kind first), made on first use.
    std::vector<std::shared_ptr<ExpressionKind>>& expPageArray();
    const std::vector<std::shared_ptr<ExpDetailVC>>& expVCList() const { return expVCList_; }
    const std::shared_ptr<CAPageExpression>& pageExpression() const { return pageExpression_; }
    const std::shared_ptr<LeftTableView>& leftTableView() const { return leftTableView_; }
    const std::shared_ptr<BottomVC>& bottomVC() const { return bottomVC_; }
    // The tip overlay while it is shown.
    std::shared_ptr<ui::View> mask() const { return mask_.lock(); }
    bool shouldPoint() const { return shouldPoint_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }

    // Builds the pages, the pager and the bar once the kinds are known.
    void setContentOfExpression();
    void pointExpression();
    void close();
    void openShop();
    void showMask();

    // LeftTableViewDelegate, BottomVCDelegate, ExpDetailVC's three, CAPageExpressionDelegate
    void didChangeExpScroll(long row) override;
    void didChangeExpDetailContentOffSet(long index) override;
    void didChangeLeftSelect(long section) override;
    void shouldPassExpression(const gfx::Image& image) override;
    void passExpNameList(const std::vector<std::shared_ptr<ExpressionNameList>>& names) override;
    void didMoveToPage(ui::ViewController& controller, long index) override;

    const char* typeName() const override { return "ExpressionVC"; }

private:
    std::shared_ptr<ExpressionVC> self();
    void checkTip();
    double pageWidth() const { return pagerFrame_.size.width; }

    std::weak_ptr<ExpressionVCProtocol> expressionDelegate_;
    std::vector<std::shared_ptr<ExpressionKind>> expPageArray_;
    bool expPageArrayMade_ = false;
    std::vector<std::shared_ptr<ExpDetailVC>> expVCList_;
    std::shared_ptr<CAPageExpression> pageExpression_;
    std::shared_ptr<LeftTableView> leftTableView_;
    std::shared_ptr<BottomVC> bottomVC_;
    AppState* appDelegate_ = nullptr;
    std::weak_ptr<ui::View> mask_;
    bool shouldPoint_ = false;
    gfx::Rect pagerFrame_;
};
