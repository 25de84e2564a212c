#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

namespace ui {
class ImageView;
class ProgressHUD;
class View;
}  // namespace ui

// Small jobs every screen shares: result messages on a progress overlay, relative times,
// counts with a unit, text sizes, the user-defaults wrappers, round corners, web pictures that
// fade in, the hardware model. Class operations only; main thread.
class Helper {
public:
    Helper() = delete;

    // ---- relative times and counts
    // A server time "yyyy-MM-dd HH:mm:ss" (device time zone) as "刚刚", "%ld分钟前",
    // "%ld小时前", "%ld天前" up to three days, then "MM-dd" in the current year or "yy-MM-dd".
    // A time in the future counts like the same distance in the past; an unparsable text
    // gives "刚刚".
    static std::string handleTime(std::string_view serverTime);
    // "%ld" up to 999 (negative counts too), "%ldK" below a million, else "%ldM"; truncated.
    static std::string getNumberByUnit(int64_t count);

    // ---- text sizes (plain text, never markup)
    // The rectangle (origin 0, 0) the text fills wrapped at `width`, unbounded height.
    static gfx::Rect getTextOfMultiLineSize(std::string_view text, std::string_view fontName, double fontSize,
                                            double width);
    static gfx::Size getTextSingleLineSize(std::string_view text, std::string_view fontName, double fontSize);

    // ---- result messages on an overlay the screen already shows. Each turns it into a
    // text-only message that hides itself (animated) 0.8 s later and then leaves its view. A
    // type the operation does not know leaves the overlay as the caller left it; no overlay,
    // nothing happens.
    // Delete: 0 "已删除", 1 "删除失败".
    static void showMBProgressHUDByCustomView(ui::ProgressHUD* hud, long type);
    // Follow: 1 "关注失败"; 0 with add 1 "感谢关注"; 0 with any other add (an unfollow) keeps
    // the overlay's own content and only takes it away 0.8 s later.
    static void showMBProgressHUDByCustomViewTypeAdd(ui::ProgressHUD* hud, long type, long add);
    // Visibility setting: 0 "设置成功", 1 "设置失败".
    static void showPermissionMBProgressHUDByCustomView(ui::ProgressHUD* hud, long type);
    // Report and black list: 0 "感谢您的帮助" over "Zing小管家将尽快核实并处理" (16-pt
    // system font), 1 "举报失败", 2 "官方推荐，举报失败", 3 "加入黑名单成功".
    static void showReportMBProgressHUDByCustomView(ui::ProgressHUD* hud, long type);
    // Comment: 0 "评论成功", 1 "评论失败".
    static void showCommentMBProgressHUDByCustomView(ui::ProgressHUD* hud, long type);
    // Recommend: 0 "推荐成功" (detail font the 16-pt system font), 1 "推荐失败".
    static void showRecommendMBProgressHUDByCustomView(ui::ProgressHUD* hud, long type);

    // ---- user defaults (the standard store); setting and removing flush it at once
    static void setUserDefaultValue(const nlohmann::json& value, std::string_view key);
    static std::optional<nlohmann::json> getUserDefaultValueForKey(std::string_view key);
    static void removeUserDefaultObjectForkey(std::string_view key);

    // The layer's corner radius, clipped to its bounds.
    static void setLayerCornerRadius(ui::View* view, double radius);

    // ---- a web picture (http/https only; anything else keeps the placeholder) that fades in
    // over 0.3 s ("sdWebAnimation") when it came from the network, never from a cache.
    static void setSdWebImageWithCompletionAnimation(ui::ImageView* imageView, std::string_view url);
    static void setSdWebImageWithCompletionAnimationURLPlaceholderImage(ui::ImageView* imageView,
                                                                        std::string_view url,
                                                                        const gfx::Image& placeholder);

    // The hardware model number: "iPhone1,1" 1, "iPhone1,2" 2, "iPhone2,1" 3, "iPhone3,1" 4,
    // "iPhone3,2" 5, "iPhone4,1" 6, "iPhone5,2" 7, anything else 99. Logs the identifier.
    static int64_t deviceModel();
};
