/*
 * Builds a panel of three rating rows from the work's hd_info array, each row holding a category
 * name, a score label and a star rating. makeStarWith reads the flags workClose, ifShowScore and
 * ifStopPin while it builds the rows, so they must be set before it runs. When a rating changes,
 * the matching score label is updated. A "pingfen" notification then carries the row's position,
 * the new label text and the rating's tag.
 */
#include "activities/startPointView.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "kit/ColorHex.h"
#include "model/WorkDetailData.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/ReplyValue.h"
#include "platform/ext/StarRatingView.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"

namespace {

constexpr int kStartPointCategories = 3;

const nlohmann::json& startPointCategory(const WorkDetailData& data, int i) {
    static const nlohmann::json none;
    // A missing or non-array hd_info, or one with too few entries, gives a null category, so that
    // row shows an empty name.
    if (!data.hd_info || !data.hd_info->is_array() || static_cast<size_t>(i) >= data.hd_info->size()) return none;
    return (*data.hd_info)[static_cast<size_t>(i)];
}

}  // namespace

startPointView::startPointView(const gfx::Rect& frame) : ui::View(frame) {}

startPointView::~startPointView() = default;

void startPointView::makeStarWith(const WorkDetailData& data) {
    valueArr.clear();
    starArr.clear();
    const double width = bounds().width();
    const double screenWidth = ui::Device::screenSize().width;
    std::weak_ptr<startPointView> weak = std::static_pointer_cast<startPointView>(shared_from_this());
    for (int i = 0; i < kStartPointCategories; ++i) {
        const nlohmann::json& category = startPointCategory(data, i);
        // Rows are stacked kRowPitch apart, and each is 30 high.
        auto row = std::make_shared<ui::View>(gfx::Rect{0, kRowPitch * i, width, 30});
        addSubview(row);

        auto name = std::make_shared<ui::Label>(gfx::Rect{15, 0, 30, 30});
        name->setTextColor(gfx::Color::black());
        name->setFont(gfx::Font::system(13));
        name->setTextAlignment(gfx::TextAlignment::Left);

        auto value = std::make_shared<ui::Label>(gfx::Rect{width - 60, 0, 30, 30});
        value->setTextAlignment(gfx::TextAlignment::Right);
        value->setTextColor(colorWithHex(0xF57B6E));
        value->setHidden(!ifShowScore);
        valueArr.push_back(value);

        auto stars = std::make_shared<ext::StarRatingView>(gfx::Rect{105, 3, screenWidth - 160, 25});
        stars->setMaximumValue(5);
        stars->setMinimumValue(0);
        stars->setAllowsHalfStars(false);
        stars->setEmptyStarImage(gfx::Image::named("star_empty"));
        stars->setHalfStarImage(gfx::Image::named("star_half"));
        stars->setFilledStarImage(gfx::Image::named("star_full"));
        // The tag is the row index, which the notification passes on.
        stars->setTag(i);
        // With ifStopPin set, the stars take no input.
        stars->setEnabled(!ifStopPin);
        stars->addTarget(ui::ControlEventValueChanged, [weak](ui::Control& sender) {
            if (auto panel = weak.lock()) panel->starRatingViewdidChangeValue(static_cast<ext::StarRatingView&>(sender));
        }, "starRatingViewdidChangeValue:");
        starArr.push_back(stars);

        name->setText(base::stringValue(category, "name"));
        if (workClose) {
            // A closed work shows the category's computed score. Otherwise the user's own "self"
            // value is shown, as text if it is text.
            const int64_t average = WorkDetailData::categoryScore(category);
            value->setText(std::to_string(average));
            stars->setValue(static_cast<double>(average));
        } else {
            const nlohmann::json& own = base::valueForKey(category, "self");
            value->setText(own.is_string() ? own.get<std::string>() : std::to_string(base::integerValue(own)));
            stars->setValue(static_cast<double>(base::integerValue(own)));
        }
        row->addSubview(name);
        row->addSubview(value);
        row->addSubview(stars);
    }
}

void startPointView::starRatingViewdidChangeValue(ext::StarRatingView& sender) {
    size_t position = 0;
    for (size_t i = 0; i < starArr.size(); ++i) {
        // This finds the sender's index in starArr; a sender that is not found leaves position at
        // 0.
        if (starArr[i].get() == &sender) position = i;
    }
    if (position >= valueArr.size()) return;
    ui::Label& label = *valueArr[position];
    const double v = sender.value();
    // Half stars are off, so values are whole, and %.0f prints 3.0 as "3". A value above 0 but
    // under 0.5 changes nothing and posts nothing.
    if (v >= 0.5) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", v);
        label.setText(text);
    } else if (v == 0) {
        label.setText("0");
    } else {
        return;
    }
    base::NotificationCenter::defaultCenter().post(
        "pingfen", nullptr,
        nlohmann::json{{"key", std::to_string(position)}, {"value", label.text()}, {"tag", sender.tag()}});
}
