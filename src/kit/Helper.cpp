/*
 * Gathers helpers shared by the screens; several are thin wrappers over the platform's date,
 * text-measuring, defaults, overlay and image calls. The six result-message calls differ only in
 * an operation tag. Each looks up its type, and for follows its add value, in one ordered table.
 * It restyles the caller's overlay from the matching row, then shows it and schedules an animated
 * hide. Relative times clamp the distance to 32-bit seconds before sorting it into buckets.
 */
#include "kit/Helper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/base/Date.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/WebImage.h"

namespace helper_detail {

// How long a result message stays before its animated hide starts.
constexpr double kResultMessageSeconds = 0.8;
constexpr int64_t kMinute = 60;
constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 86400;
constexpr int64_t kThreeDays = 3 * kDay;

// The whole seconds of an interval, truncated toward zero and kept within 32 bits (the
// phone's int); a value that is not a number counts as 0.
int64_t helperWholeSeconds32(double seconds) {
    // NaN would pass through std::clamp and make the cast undefined, so it is mapped to 0 here.
    if (std::isnan(seconds)) return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    // Example: −1.7e10 clamps to −2147483648, and 150.9 truncates to 150.
    return static_cast<int64_t>(std::trunc(std::clamp(seconds, lo, hi)));
}

enum class ResultOperation { Delete, Follow, Permission, Report, Comment, Recommend };

// One known (operation, type[, add]) and what the overlay then says. add −1: any add.
struct ResultMessage {
    ResultOperation operation;
    long type;
    long add;
    const char* text;           // nullptr: the overlay keeps its own content (an unfollow)
    const char* detailText;     // nullptr: left as it is
    bool detailSystemFont16;
};

// Rows are scanned in order and the first match wins, so the Follow row with add 1 must stay above
// the wildcard Follow row, or every follow would read as an unfollow.
constexpr ResultMessage kResultMessages[] = {
    {ResultOperation::Delete, 0, -1, "已删除", nullptr, false},
    {ResultOperation::Delete, 1, -1, "删除失败", nullptr, false},
    {ResultOperation::Follow, 1, -1, "关注失败", nullptr, false},
    {ResultOperation::Follow, 0, 1, "感谢关注", nullptr, false},
    {ResultOperation::Follow, 0, -1, nullptr, nullptr, false},  // after the row above: an unfollow
    {ResultOperation::Permission, 0, -1, "设置成功", nullptr, false},
    {ResultOperation::Permission, 1, -1, "设置失败", nullptr, false},
    {ResultOperation::Report, 0, -1, "感谢您的帮助", "Zing小管家将尽快核实并处理", true},
    {ResultOperation::Report, 1, -1, "举报失败", nullptr, false},
    {ResultOperation::Report, 2, -1, "官方推荐，举报失败", nullptr, false},
    {ResultOperation::Report, 3, -1, "加入黑名单成功", nullptr, false},
    {ResultOperation::Comment, 0, -1, "评论成功", nullptr, false},
    {ResultOperation::Comment, 1, -1, "评论失败", nullptr, false},
    {ResultOperation::Recommend, 0, -1, "推荐成功", nullptr, true},
    {ResultOperation::Recommend, 1, -1, "推荐失败", nullptr, false},
};

void helperShowResult(ui::ProgressHUD* hud, ResultOperation operation, long type, long add = -1) {
    if (!hud) return;
    const ResultMessage* found = nullptr;
    for (const auto& row : kResultMessages) {
        // A row's add of −1 matches any caller add, including the default −1 that every operation
        // but Follow passes.
        if (row.operation == operation && row.type == type && (row.add == -1 || row.add == add)) {
            found = &row;
            break;
        }
    }
    // An unknown type leaves the overlay untouched: no hide, no restyle and no timed removal.
    if (!found) return;
    // Hidden at once, so the new mode and texts show when it is shown again.
    hud->hide(false);
    // A row without text (the unfollow) skips restyling, so the overlay reappears with whatever it
    // showed before.
    if (found->text) {
        hud->setMode(ui::ProgressHUDMode::Text);
        hud->setLabelText(found->text);
        if (found->detailText) hud->setDetailsLabelText(found->detailText);
        if (found->detailSystemFont16) hud->setDetailsLabelFont(gfx::Font::system(16));
    }
    hud->show(false);
    // Set before the timed hide so the overlay leaves its superview when the 0.8 s hide ends.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true, kResultMessageSeconds);
}

}  // namespace helper_detail

namespace hd = helper_detail;

std::string Helper::handleTime(std::string_view serverTime) {
    const double now = base::Date::now();
    const auto date = base::Date::parse(serverTime);
    // The sign is dropped below, so a future time counts like the same distance in the past; an
    // unparsable text gives 0 and so falls into the first bucket.
    int64_t s = date ? hd::helperWholeSeconds32(*date - now) : 0;
    if (s < 0) s = -s;
    // Bounds are inclusive: 60 s is still "刚刚", 3600 s gives "60分钟前", 86400 s gives "24小时前" and
    // 259200 s gives "3天前".
    if (s <= hd::kMinute) return "刚刚";
    if (s <= hd::kHour) return base::stringf("%ld分钟前", static_cast<long>(s / hd::kMinute));
    if (s <= hd::kDay) return base::stringf("%ld小时前", static_cast<long>(s / hd::kHour));
    if (s <= hd::kThreeDays) return base::stringf("%ld天前", static_cast<long>(s / hd::kDay));
    // Past three days, the year is taken as the first four characters of the current time's text
    // and of the server text, compared as strings.
    const std::string nowText = base::Date::format(now, "yyyy-MM-dd HH:mm:ss");
    const bool sameYear = nowText.substr(0, 4) == serverTime.substr(0, 4);
    // date is set here, since an unparsable text already returned at the first bucket.
    return base::Date::format(*date, sameYear ? "MM-dd" : "yy-MM-dd");
}

std::string Helper::getNumberByUnit(int64_t count) {
    // Division truncates: 1500 gives "1K", 999999 gives "999K" and 2500000 gives "2M".
    if (count <= 999) return base::stringf("%ld", static_cast<long>(count));
    if (count <= 999999) return base::stringf("%ldK", static_cast<long>(count / 1000));
    return base::stringf("%ldM", static_cast<long>(count / 1000000));
}

gfx::Rect Helper::getTextOfMultiLineSize(std::string_view text, std::string_view fontName, double fontSize,
                                         double width) {
    const gfx::Size size =
        gfx::TextMeasurer::current()->boundingSize(text, gfx::Font::named(fontName, fontSize), width);
    return {{0, 0}, size};
}

gfx::Size Helper::getTextSingleLineSize(std::string_view text, std::string_view fontName, double fontSize) {
    return gfx::TextMeasurer::current()->singleLineSize(text, gfx::Font::named(fontName, fontSize));
}

void Helper::showMBProgressHUDByCustomView(ui::ProgressHUD* hud, long type) {
    hd::helperShowResult(hud, hd::ResultOperation::Delete, type);
}

void Helper::showMBProgressHUDByCustomViewTypeAdd(ui::ProgressHUD* hud, long type, long add) {
    hd::helperShowResult(hud, hd::ResultOperation::Follow, type, add);
}

void Helper::showPermissionMBProgressHUDByCustomView(ui::ProgressHUD* hud, long type) {
    hd::helperShowResult(hud, hd::ResultOperation::Permission, type);
}

void Helper::showReportMBProgressHUDByCustomView(ui::ProgressHUD* hud, long type) {
    hd::helperShowResult(hud, hd::ResultOperation::Report, type);
}

void Helper::showCommentMBProgressHUDByCustomView(ui::ProgressHUD* hud, long type) {
    hd::helperShowResult(hud, hd::ResultOperation::Comment, type);
}

void Helper::showRecommendMBProgressHUDByCustomView(ui::ProgressHUD* hud, long type) {
    hd::helperShowResult(hud, hd::ResultOperation::Recommend, type);
}

void Helper::setUserDefaultValue(const nlohmann::json& value, std::string_view key) {
    auto& defaults = base::UserDefaults::standard();
    defaults.setObject(key, value);
    defaults.synchronize();
}

std::optional<nlohmann::json> Helper::getUserDefaultValueForKey(std::string_view key) {
    return base::UserDefaults::standard().objectForKey(key);
}

void Helper::removeUserDefaultObjectForkey(std::string_view key) {
    auto& defaults = base::UserDefaults::standard();
    defaults.removeObjectForKey(key);
    defaults.synchronize();
}

void Helper::setLayerCornerRadius(ui::View* view, double radius) {
    // A null view is ignored; masking to bounds is what makes the radius clip the contents.
    if (!view) return;
    view->layer()->setCornerRadius(radius);
    view->layer()->setMasksToBounds(true);
}

void Helper::setSdWebImageWithCompletionAnimation(ui::ImageView* imageView, std::string_view url) {
    // Passes a default-constructed image as the placeholder.
    setSdWebImageWithCompletionAnimationURLPlaceholderImage(imageView, url, {});
}

void Helper::setSdWebImageWithCompletionAnimationURLPlaceholderImage(ui::ImageView* imageView, std::string_view url,
                                                                     const gfx::Image& placeholder) {
    // The binding fades in network pictures only, and the loader refuses anything but
    // http/https, leaving the placeholder.
    if (imageView) ui::setImageWithURL(*imageView, url, placeholder);
}

int64_t Helper::deviceModel() {
    const std::string machine = ui::Device::machine();
    base::Log::linef("device model = %s", machine.c_str());
    // The identifier must match an entry exactly, case-sensitively; the first equal entry returns
    // its number.
    static constexpr std::pair<const char*, int64_t> kModels[] = {
        {"iPhone1,1", 1}, {"iPhone1,2", 2}, {"iPhone2,1", 3}, {"iPhone3,1", 4},
        {"iPhone3,2", 5}, {"iPhone4,1", 6}, {"iPhone5,2", 7},
    };
    for (const auto& [identifier, number] : kModels) {
        if (machine == identifier) return number;
    }
    return 99;
}
