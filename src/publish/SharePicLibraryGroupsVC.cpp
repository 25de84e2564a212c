/*
 * Builds the album list: one tappable row per group, stacked in a scroll view inside the frame it
 * was given. The constructor stores the frame, the groups and the choose callback. viewDidLoad
 * makes the rows, and a tap on row i calls the callback with i and groups_[i].
 */
#include "publish/SharePicLibraryGroupsVC.h"

#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

SharePicLibraryGroupsVC::SharePicLibraryGroupsVC(const gfx::Rect& frame, std::vector<media::AssetsGroupPtr> groups,
                                                 Choose choose)
    : frame_(frame), groups_(std::move(groups)), choose_(std::move(choose)) {}

void SharePicLibraryGroupsVC::viewDidLoad() {
    // The view takes the frame passed in, not one from its container.
    view()->setFrame(frame_);
    view()->setBackgroundColor(gfx::Color::white());
    list_ = std::make_shared<ui::ScrollView>(gfx::Rect(0, 0, frame_.width(), frame_.height()));
    // The content is one kRowHeight per group, so the list scrolls once the rows are taller than
    // the frame.
    list_->setContentSize({frame_.width(), kRowHeight * static_cast<double>(groups_.size())});
    view()->addSubview(list_);
    for (size_t i = 0; i < groups_.size(); ++i) {
        const auto& group = groups_[i];
        auto row = std::make_shared<ui::Button>(gfx::Rect(0, kRowHeight * static_cast<double>(i), frame_.width(), kRowHeight));
        auto poster = std::make_shared<ui::ImageView>(gfx::Rect(10, 5, 50, 50));
        poster->setImage(group->posterImage());
        poster->setContentMode(ui::ContentMode::ScaleAspectFill);
        poster->setClipsToBounds(true);
        // The poster, labels and rule ignore touches, so every touch on a row reaches the row
        // button.
        poster->setUserInteractionEnabled(false);
        row->addSubview(poster);
        auto name = std::make_shared<ui::Label>(gfx::Rect(70, 10, frame_.width() - 80, 22));
        name->setText(group->name());
        name->setFont(gfx::Font::system(15));
        name->setTextColor(gfx::Color::fromRGB255(32, 32, 32));
        name->setUserInteractionEnabled(false);
        row->addSubview(name);
        auto count = std::make_shared<ui::Label>(gfx::Rect(70, 32, frame_.width() - 80, 18));
        count->setText(std::to_string(group->numberOfAssets()));
        count->setFont(gfx::Font::system(12));
        count->setTextColor(gfx::Color::gray());
        count->setUserInteractionEnabled(false);
        row->addSubview(count);
        // A 0.5 pt rule along the bottom edge separates each row from the next.
        auto rule = std::make_shared<ui::View>(gfx::Rect(0, kRowHeight - 0.5, frame_.width(), 0.5));
        rule->setBackgroundColor(gfx::Color::fromRGB255(223, 223, 223));
        rule->setUserInteractionEnabled(false);
        row->addSubview(rule);
        // The index is captured by value, so every row reports its own position.
        const long index = static_cast<long>(i);
        row->addTarget(ui::ControlEventTouchUpInside, [this, index](ui::Control&) {
            // Without a callback a tap does nothing.
            if (choose_) choose_(index, groups_[static_cast<size_t>(index)]);
        });
        list_->addSubview(row);
        rows_.push_back(row);
    }
}
