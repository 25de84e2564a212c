// The group reader's floating bar (back, chapter list, like, share), its drop-down chapter list
// and the swipes and tap on the reader.
#include <cmath>

#include "comics/ZPCartoonGroupDetailTVC.h"
#include "model/ZPArticle.h"
#include "platform/base/Strings.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

namespace {

// Height of each chapter button and the step between them, so a list of n chapters is n × 35 high
// (12 chapters make 420).
constexpr double kChapterButtonHeight = 35;
// The chapter list's top sits this far below the current scroll offset, so it opens where the
// reader is looking.
constexpr double kChapterListTop = 66;
// The list's alpha when open; alpha 0 is the closed state that clickDropdown, viewTap and
// swipeFromRtoL test.
constexpr double kChapterListAlpha = 0.9;
constexpr double kChapterListDuration = 0.3;
constexpr double kBarSwapDuration = 0.5;

}  // namespace

void ZPCartoonGroupDetailTVC::createFloatBar() {
    const double w = screenWidth;
    const double v = view()->bounds().width();
    // Every control and gesture handler captures the controller weakly and does nothing once it is
    // gone.
    auto weak = std::weak_ptr<ZPCartoonGroupDetailTVC>(std::static_pointer_cast<ZPCartoonGroupDetailTVC>(shared_from_this()));
    myBackBtn = std::make_shared<ui::Button>(gfx::Rect{8, 0, 66, 66});
    myBackBtn->setImage(gfx::Image::named("btn-back"), ui::ControlStateNormal);
    myBackBtn->setImageEdgeInsets({0, 0, 22, 22});
    myBackBtn->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->clickBack();
    }, "clickBack:");
    myDropdownBtn = std::make_shared<ui::Button>(gfx::Rect{w - 16 - 8 - 44, 0, 64, 64});
    myDropdownBtn->setImage(gfx::Image::named("btn-dropdown"), ui::ControlStateNormal);
    myDropdownBtn->setImageEdgeInsets({0, 0, 20, 20});
    myDropdownBtn->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->clickDropdown();
    }, "clickDropdown:");
    // Both rects are in the floating bar's coordinates; with a view 375 wide the share rect starts
    // at 69.5 and the love rect at 179.5.
    myShareBtnRect = {v / 2 - 8 - 30 - 28 - 8 - 44, 0, 44, 44};
    myLoveBtnRect = {v / 2 - 8, 0, 44, 44};
    // Kept so moveBarButtons can put the header's love button back where it was; falls back to the
    // bar's rect when the header has no love button yet.
    myOldLoveBtnRect = myLoveBtn ? myLoveBtn->frame() : myLoveBtnRect;

    myFloatView = std::make_shared<ui::View>(gfx::Rect{8, 20, w - 16, 64});
    myFloatView->setBackgroundColor(gfx::Color::clear());
    view()->addSubview(myFloatView);
    myNewShareBtn = std::make_shared<ui::Button>(myShareBtnRect);
    myNewShareBtn->setImage(gfx::Image::named("btn-share"), ui::ControlStateNormal);
    myNewShareBtn->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->clickShare();
    }, "clickShare:");
    // The bar's own share and love stay hidden until the reader scrolls past funcBtnHidHeigh, when
    // moveBarButtons swaps them with the header's.
    myNewShareBtn->setHidden(true);
    myNewLoveBtn = std::make_shared<ui::Button>(myLoveBtnRect);
    myNewLoveBtn->setImage(gfx::Image::named("btn-love"), ui::ControlStateNormal);
    myNewLoveBtn->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->clickLoveList();
    }, "clickLoveList:");
    myNewLoveBtn->setHidden(true);
    myFloatView->addSubview(myBackBtn);
    myFloatView->addSubview(myDropdownBtn);
    myFloatView->addSubview(myNewLoveBtn);
    myFloatView->addSubview(myNewShareBtn);
    // Taken after the frame is set, because scrollViewDidScroll adds the scroll offset to this
    // centre on every scroll.
    myFloatViewOldCenter = myFloatView->center();
}

void ZPCartoonGroupDetailTVC::createDropdownList() {
    isDropdownOpened = false;
    // Starts with an empty frame; openDropdown gives it a size each time it opens.
    dropdownView = std::make_shared<ui::ScrollView>(gfx::Rect{});
    dropdownView->setBackgroundColor(gfx::Color::darkGray());
    dropdownView->setAlpha(0);
    dropdownView->layer()->setCornerRadius(5);
    dropdownView->setContentSize({0, 0});
    dropdownView->layer()->setBorderColor(gfx::Color::white());
    dropdownView->layer()->setBorderWidth(0.4);
    dropdownView->layer()->setShadowColor(gfx::Color::black());
    dropdownView->layer()->setShadowOpacity(0.5);
    dropdownView->layer()->setShadowRadius(4);
    dropdownView->layer()->setShadowOffset({3, 5});
    // Left unclipped so the layer's shadow can draw outside the list's bounds.
    dropdownView->setClipsToBounds(false);
    view()->addSubview(dropdownView);
}

void ZPCartoonGroupDetailTVC::createChapterButtons() {
    // Old buttons are removed first, so calling this again when chapters reload does not stack
    // duplicates.
    for (auto& button : listTitleBtnArr) button->removeFromSuperview();
    listTitleBtnArr.clear();
    auto weak = std::weak_ptr<ZPCartoonGroupDetailTVC>(std::static_pointer_cast<ZPCartoonGroupDetailTVC>(shared_from_this()));
    for (size_t i = 0; i < articleArr.size(); ++i) {
        // Button i sits at i × 35 and is 60% of the screen wide; the third chapter's button starts
        // at y 70.
        auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, gfx::Rect{0, static_cast<double>(i) * kChapterButtonHeight,
                                                                                   screenWidth * 0.6, kChapterButtonHeight});
        // A missing article or title leaves only the number in the button's text.
        const std::string title = articleArr[i] ? articleArr[i]->title.value_or("") : "";
        button->setTitle(base::stringf("  %d.%s", static_cast<int>(i + 1), title.c_str()), ui::ControlStateNormal);
        button->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
        button->titleLabel()->setFont(gfx::Font::system(12));
        button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
        button->layer()->setCornerRadius(4);
        button->setBackgroundColor(gfx::Color::darkGray());
        // The tag is the chapter's row in section 0, which clickTitle uses to find where to
        // scroll.
        button->setTag(static_cast<long>(i));
        button->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
            if (auto vc = weak.lock()) vc->clickTitle(static_cast<ui::Button&>(sender));
        }, "clickTitle:");
        dropdownView->addSubview(button);
        listTitleBtnArr.push_back(button);
    }
}

void ZPCartoonGroupDetailTVC::addSwipe() {
    auto weak = std::weak_ptr<ZPCartoonGroupDetailTVC>(std::static_pointer_cast<ZPCartoonGroupDetailTVC>(shared_from_this()));
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto vc = weak.lock()) vc->swipeFromRtoL();
    });
    // A right swipe calls swipeFromRtoL: it closes an open chapter list, or else goes back.
    swipe->direction = ui::SwipeRight;
    view()->addGestureRecognizer(swipe);
}

void ZPCartoonGroupDetailTVC::addSwipe2() {
    auto weak = std::weak_ptr<ZPCartoonGroupDetailTVC>(std::static_pointer_cast<ZPCartoonGroupDetailTVC>(shared_from_this()));
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto vc = weak.lock()) vc->swipeFromLtoR();
    });
    // A left swipe opens or closes the chapter list through clickDropdown.
    swipe->direction = ui::SwipeLeft;
    view()->addGestureRecognizer(swipe);
}

void ZPCartoonGroupDetailTVC::addTap() {
    auto weak = std::weak_ptr<ZPCartoonGroupDetailTVC>(std::static_pointer_cast<ZPCartoonGroupDetailTVC>(shared_from_this()));
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto vc = weak.lock()) vc->viewTap();
    });
    // The tap only closes an open chapter list; rows still take their own taps.
    tap->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(tap);
}

void ZPCartoonGroupDetailTVC::moveBarButtons(bool scrolled) {
    const double w = screenWidth;
    // Exactly one pair of share and love buttons shows: the header's while not scrolled, the
    // floating bar's once scrolled.
    myShareBtn->setHidden(scrolled);
    myLoveBtn->setHidden(scrolled);
    myNewShareBtn->setHidden(!scrolled);
    myNewLoveBtn->setHidden(!scrolled);
    auto weak = std::weak_ptr<ZPCartoonGroupDetailTVC>(std::static_pointer_cast<ZPCartoonGroupDetailTVC>(shared_from_this()));
    ui::View::animate(
        kBarSwapDuration,
        [this, w, scrolled] {
            if (scrolled) {
                // Scrolled positions sit at the bar's right end; with w 375 love goes to x 255 and
                // share to x 203.
                myNewLoveBtn->setFrame({w - 16 - 104, 0, 44, 44});
                myNewShareBtn->setFrame({w - 16 - 156, 0, 44, 44});
                myLoveBtn->setFrame({w / 2 - 8 - 104, 0, 44, 44});
                myShareBtn->setFrame({w - 16 - 156, 0, 44, 44});
            } else {
                myNewLoveBtn->setFrame(myLoveBtnRect);
                myNewShareBtn->setFrame(myShareBtnRect);
                myLoveBtn->setFrame(myOldLoveBtnRect);
                myShareBtn->setFrame(myShareBtnRect);
            }
        },
        [weak, scrolled](bool) {
            // The flag changes only when the animation ends, so scrollViewDidScroll sees the new
            // position only after the buttons have moved.
            if (auto vc = weak.lock()) vc->btnPositionChanged = scrolled;
        });
}

void ZPCartoonGroupDetailTVC::scrollViewDidScroll(ui::ScrollView& scrollView) {
    scrollY = scrollView.contentOffset().y;
    // Shifts the bar down by the scroll offset from its recorded centre, so it keeps its place on
    // screen.
    if (myFloatView) myFloatView->setCenter({myFloatViewOldCenter.x, myFloatViewOldCenter.y + scrollY});
    // Before the header and bar buttons exist, scrolling only moves the bar.
    if (!myShareBtn || !myNewShareBtn) return;
    // The swap fires only on crossing the threshold, in either direction; an offset equal to it
    // changes nothing.
    if (!btnPositionChanged && scrollY > funcBtnHidHeigh) {
        moveBarButtons(true);
    } else if (btnPositionChanged && scrollY < funcBtnHidHeigh) {
        moveBarButtons(false);
    }
}

void ZPCartoonGroupDetailTVC::clickBack() {
    // Pops only when this controller is on the navigation stack.
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}

void ZPCartoonGroupDetailTVC::clickDropdown() {
    // Alpha, not isDropdownOpened, decides whether the list is open.
    if (dropdownView->alpha() != 0) {
        closeDropdown();
    } else {
        openDropdown();
    }
}

// Returns the first index whose saved height is above scrollY: with [300, 600, 900] and scrollY
// 450 it returns 1; an empty array or an offset past every entry gives 0.
long ZPCartoonGroupDetailTVC::judgeCurrentCellNo() const {
    for (size_t i = 0; i < saveHeightOfCellArr.size(); ++i) {
        if (scrollY < saveHeightOfCellArr[i]) return static_cast<long>(i);
    }
    return 0;
}

void ZPCartoonGroupDetailTVC::openDropdown() {
    const double w = screenWidth;
    const double n = static_cast<double>(articleArr.size());
    const double h = view()->bounds().height();
    // Parks the list just off the right edge at the current offset, so the animation below slides
    // it in from the right.
    dropdownView->setFrame({w, scrollY + kChapterListTop, w * 0.6, n * kChapterButtonHeight});
    // With no chapter buttons the list keeps alpha 0 and stays closed.
    if (listTitleBtnArr.empty()) return;
    const long current = judgeCurrentCellNo();
    // Highlights the chapter being read; closeDropdown clears the highlight.
    if (current >= 0 && current < static_cast<long>(listTitleBtnArr.size())) {
        auto& button = listTitleBtnArr[static_cast<size_t>(current)];
        button->setBackgroundColor(gfx::Color::white());
        button->setTitleColor(gfx::Color::black(), ui::ControlStateNormal);
        button->setHighlighted(true);
    }
    const double full = n * kChapterButtonHeight;
    // The whole list shows when it fits under the top gap; otherwise it is cut to whole buttons:
    // view 667 high and 20 chapters give 700 full, 601 of room, so 17 buttons, 595 high.
    const double shown = h - kChapterListTop - full > 0
                             ? full
                             : std::floor((h - kChapterListTop) / kChapterButtonHeight) * kChapterButtonHeight;
    ui::View::animate(kChapterListDuration, [this, w, shown] {
        dropdownView->setAlpha(kChapterListAlpha);
        dropdownView->setFrame({w * 0.4 - 8, scrollY + kChapterListTop, w * 0.6, shown});
    });
    // Content keeps the full height, so chapters cut off by the frame can be scrolled to inside
    // the list.
    dropdownView->setContentSize({w * 0.6, full});
    isDropdownOpened = true;
}

void ZPCartoonGroupDetailTVC::closeDropdown() {
    // Only fades the list; its frame stays until the next open sets it again.
    ui::View::animate(kChapterListDuration, [this] { dropdownView->setAlpha(0); });
    for (auto& button : listTitleBtnArr) {
        button->setBackgroundColor(gfx::Color::darkGray());
        button->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
        button->setHighlighted(false);
    }
    isDropdownOpened = false;
}

void ZPCartoonGroupDetailTVC::clickTitle(ui::Button& sender) {
    auto table = tableView();
    // Chapters are rows of section 0, one per button tag.
    const gfx::Rect rect = table->rectForRowAtIndexPath(ui::IndexPath::forRow(sender.tag(), 0));
    // Scrolls the row's top to the top of the table; scrollViewDidScroll then moves the bar and
    // swaps the buttons as for any scroll.
    ui::View::animate(0.5, [table, rect] { table->setContentOffset({0, rect.y()}); });
    closeDropdown();
}

void ZPCartoonGroupDetailTVC::swipeFromRtoL() {
    if (dropdownView->alpha() == 0) {
        clickBack();
        return;
    }
    const double w = screenWidth;
    const double n = static_cast<double>(articleArr.size());
    // Fades the list while sliding it back off the right edge to its parked frame.
    ui::View::animate(kChapterListDuration, [this, w, n] {
        dropdownView->setAlpha(0);
        dropdownView->setFrame({w, scrollY + kChapterListTop, w * 0.6, n * kChapterButtonHeight});
    });
    isDropdownOpened = false;
}

void ZPCartoonGroupDetailTVC::swipeFromLtoR() { clickDropdown(); }

void ZPCartoonGroupDetailTVC::viewTap() {
    // Taps only act while the list is open, closing it.
    if (dropdownView->alpha() != 0) clickDropdown();
}
