/*
 * Builds a full-screen editing sheet over one PhotoEditSession. The constructor always makes
 * cancel and done; it adds the turn, crop and revert buttons only when the session offers the crop
 * module, and a filter row only when it offers filters. Each tap runs one session step and then
 * refresh, which shows the session's current picture. Cancel and done end the session and then
 * close the sheet. layoutSubviews stacks the picture, the optional filter row and the button bar,
 * working up from the bottom edge.
 */
#include "platform/ext/PhotoEditSheet.h"

#include "platform/base/RunLoop.h"
#include "platform/ext/PhotoEditor.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace ext {

namespace {
constexpr double kSheetBarHeight = 50;
constexpr double kSheetFilterRowHeight = 44;
constexpr double kSheetFilterWidth = 96;
}  // namespace

PhotoEditSheet::PhotoEditSheet(const gfx::Rect& frame, std::shared_ptr<PhotoEditSession> session)
    : ui::View(frame), session_(std::move(session)) {
    setBackgroundColor(gfx::Color::black());
    pictureView_ = std::make_shared<ui::ImageView>();
    pictureView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    addSubview(pictureView_);

    cancelButton_ = makeButton("取消");
    doneButton_ = makeButton("完成");
    // The three crop-module buttons are made together, so later code tests only rotateButton_ to
    // know that all three exist.
    if (session_->offers(PhotoEditModuleCrop)) {
        rotateButton_ = makeButton("旋转");
        cropButton_ = makeButton("裁剪");
        originalButton_ = makeButton("原图");
    }
    if (session_->offers(PhotoEditModuleFilter)) {
        filterRow_ = std::make_shared<ui::ScrollView>();
        filterRow_->setShowsHorizontalScrollIndicator(false);
        addSubview(filterRow_);
        // A button is made only for a code listed in the options that canFilter also accepts, so
        // an empty filters list gives an empty row.
        for (const auto& code : session_->options().filters) {
            if (!session_->canFilter(code)) {
                continue;
            }
            auto button = std::make_shared<ui::Button>();
            button->setTitle(code, ui::ControlStateNormal);
            button->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
            button->setTitleColor(gfx::Color::fromRGB255(247, 114, 110), ui::ControlStateSelected);
            button->titleLabel()->setFont(gfx::Font::system(12));
            // Only on a successful apply does the tapped button alone become selected, matched by
            // address against sender; a refused filter leaves both the highlight and the picture
            // unchanged.
            button->addTarget(ui::ControlEventTouchUpInside, [this, code](ui::Control& sender) {
                if (session_->applyFilter(code)) {
                    for (auto& b : filterButtons_) {
                        b->setSelected(b.get() == &sender);
                    }
                    refresh();
                }
            });
            filterRow_->addSubview(button);
            filterButtons_.push_back(button);
        }
    }
    // Actions hold the sheet by raw pointer: the buttons live in it and die with it.
    cancelButton_->addTarget(ui::ControlEventTouchUpInside, [this](ui::Control&) {
        session_->cancel();
        close();
    });
    doneButton_->addTarget(ui::ControlEventTouchUpInside, [this](ui::Control&) {
        session_->finish();
        close();
    });
    if (rotateButton_) {
        rotateButton_->addTarget(ui::ControlEventTouchUpInside, [this](ui::Control&) {
            session_->rotate();
            refresh();
        });
        cropButton_->addTarget(ui::ControlEventTouchUpInside, [this](ui::Control&) {
            session_->cropToAspect(1, 1);
            refresh();
        });
        originalButton_->addTarget(ui::ControlEventTouchUpInside, [this](ui::Control&) {
            session_->revert();
            // Every filter highlight is cleared because revert also drops the session's filter.
            for (auto& b : filterButtons_) {
                b->setSelected(false);
            }
            refresh();
        });
    }
    // Shows the starting picture before any tap.
    refresh();
}

PhotoEditSheet::~PhotoEditSheet() = default;

std::shared_ptr<ui::Button> PhotoEditSheet::makeButton(const std::string& title) {
    auto button = std::make_shared<ui::Button>();
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    button->setTitleColor(gfx::Color::gray(), ui::ControlStateDisabled);
    button->titleLabel()->setFont(gfx::Font::system(15));
    addSubview(button);
    return button;
}

void PhotoEditSheet::layoutSubviews() {
    const double w = bounds().width();
    const double h = bounds().height();
    const double rowHeight = filterRow_ ? kSheetFilterRowHeight : 0;
    // The picture keeps a 20-point top margin and takes the height that is left; the clamp keeps a
    // very short sheet from getting a negative height.
    pictureView_->setFrame({0, 20, w, std::max(0.0, h - 20 - kSheetBarHeight - rowHeight)});
    if (filterRow_) {
        filterRow_->setFrame({0, h - kSheetBarHeight - rowHeight, w, rowHeight});
        for (size_t i = 0; i < filterButtons_.size(); ++i) {
            // Filter buttons sit side by side, 96 points each, and the content size is their
            // total, so the row scrolls once they are wider than the sheet: five buttons need 480
            // points on a 375-wide sheet.
            filterButtons_[i]->setFrame({kSheetFilterWidth * double(i), 0, kSheetFilterWidth, rowHeight});
        }
        filterRow_->setContentSize({kSheetFilterWidth * double(filterButtons_.size()), rowHeight});
    }
    std::vector<std::shared_ptr<ui::Button>> bar = {cancelButton_};
    if (rotateButton_) {
        bar.insert(bar.end(), {rotateButton_, cropButton_, originalButton_});
    }
    bar.push_back(doneButton_);
    // The bar buttons split the width evenly in the order cancel, turn, crop, original, done: on a
    // 375-wide sheet five buttons get 75 points each, and two get 187.5.
    const double slot = w / double(bar.size());
    for (size_t i = 0; i < bar.size(); ++i) {
        bar[i]->setFrame({slot * double(i), h - kSheetBarHeight, slot, kSheetBarHeight});
    }
}

void PhotoEditSheet::refresh() { pictureView_->setImage(session_->picture()); }

void PhotoEditSheet::close() {
    // Off the screen at once; let go on the next turn, after the tapped button's action ends.
    setHidden(true);
    // If the sheet is destroyed before the posted task runs, lock fails and nothing is removed.
    std::weak_ptr<ui::View> weak = weak_from_this();
    base::RunLoop::main().post([weak] {
        if (auto self = weak.lock()) {
            self->removeFromSuperview();
        }
    });
}

}  // namespace ext
