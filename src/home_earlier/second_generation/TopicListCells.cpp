/*
 * Builds the title row of a tag group in code: a small icon at the left and a one-line dark grey
 * title across the rest of the screen width.
 */
#include "home_earlier/second_generation/TopicListCells.h"

#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

TopicListTitleCell::TopicListTitleCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    // The title spans x = 32 to w − 10, so on a 375-point screen it is 333 points wide.
    const double w = ui::Device::screenBounds().width();
    auto flag = std::make_shared<ui::ImageView>(gfx::Rect(10, 5, 16, 16));
    flag->setContentMode(ui::ContentMode::ScaleAspectFit);
    auto title = std::make_shared<ui::Label>(gfx::Rect(32, 0, w - 42, 26));
    title->setFont(gfx::Font::system(14));
    title->setTextColor(gfx::Color(0.24f, 0.24f, 0.24f));
    contentView()->addSubview(flag);
    contentView()->addSubview(title);
    // The content view owns both views; the cell keeps only weak references to them.
    flagImage = flag;
    titleLabel = title;
}
