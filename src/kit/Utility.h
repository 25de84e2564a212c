#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/PictureItem.h"
#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

struct VidoraAndShareData;
struct WorkDetailData;

namespace media {
class Asset;
}
namespace store {
class Database;
}
namespace ui {
class Label;
class View;
}  // namespace ui

// Shared class operations of several screens: confirmation texts of the "more" menus,
// navigation title views, a text drawn as a small picture, the picture-item list operations
// and picture checks of the multi-picture flow, the nickname watermark, one-time hint flags,
// and a few small operations no screen calls today. Main thread.
class Utility {
public:
    Utility() = delete;
    using PictureItems = std::vector<std::shared_ptr<PictureItem>>;

    // ---- confirmation texts of the "more" menus, by menu title: "关注" (another text when
    // the author is on the black list), "举报该作品" and "加入黑名单" (a refusal when the author
    // is an administrator, privilege 2 or 3), "已关注", the topic-administrator titles, and
    // "是否<title>" for any other title ("是否删除").
    static std::string alertViewString(std::string_view title, const VidoraAndShareData& articleData);
    static std::string workAlertViewString(std::string_view title, const WorkDetailData& articleData);

    // ---- navigation title views
    // A label (0, 20, 150, 44), clear, black, app font type 4, centred; the screen sets its text.
    static std::shared_ptr<ui::Label> getNavigationItemTitleView();
    // A clear view (0, 20, 200, 44): the name (black, app font type 4) over the reward
    // (0xF57B6E, app font type 2), both centred.
    static std::shared_ptr<ui::View> getRewardNavigationItemTitleViewWithName(std::string_view name,
                                                                              std::string_view reward);
    // The text (up to 10 lines, app font type 2, 0x595757) on a 64 × 64 point tile of
    // 0xEFEFF4, at the screen's scale.
    static gfx::Image getImageFromString(std::string_view text);

    // ---- picture items (same picture: equal asset description texts)
    static bool checkContianObject(const PictureItems& items, const std::shared_ptr<media::Asset>& asset);
    // Drops the first item of that picture (its editor's view leaves the screen). YES always.
    static bool deleteObject(PictureItems& items, const std::shared_ptr<media::Asset>& asset);
    // Stops every wiggle; YES when some item was wiggling.
    static bool checkAllObjectShakeChangeState(const PictureItems& items);
    // YES when some item is selected; otherwise selects the first item (if any) and answers NO.
    static bool checkAllObjectSelectedState(const PictureItems& items);
    static std::shared_ptr<PictureItem> getSelectedItem(const PictureItems& items);
    // Deselects every item and takes each item's editor view off the screen.
    static void resetAllSelectedItem(const PictureItems& items);
    // YES when width / height (single precision) lies strictly inside ±0.01 of 1, 2:3, 3:4
    // or 9:16.
    static bool checkImageWidthHeight(const gfx::Image& image);
    // Where a picture of that size shows in the area of the screen's width by its height less
    // 105 points: full width when it is wider than the area, full height when taller, the whole
    // area when its ratio equals the area's. A size without a usable ratio (a zero side, not a
    // number) gives the empty rectangle and the console line "计算图片大小出错".
    static gfx::Rect getRectView(const gfx::Size& pictureSize);
    // The picture (cut to whole points) with the watermark mark at (2, h − 20) and "by
    // <nickname>" in white beside it, drawn opaque at scale 2. No picture (and a console line)
    // when there is none or it is too large to draw.
    static gfx::Image addText(const gfx::Image& picture, std::string_view nickname);

    // ---- one-time hint flags: the flag of key K is set when the user defaults hold K under K
    // YES while the hint has not been marked shown.
    static bool getFirstLaunch(std::string_view key);
    // Marks it shown and flushes the store at once.
    static void setNotFirstLaunch(std::string_view key);

    // ---- operations no screen calls today
    static gfx::Rect getScreenRect();
    // The screen width over 320.
    static float getRatio();
    static gfx::Image imageWithColorSize(const gfx::Color& color, const gfx::Size& size);
    static gfx::Image imageWithColor(const gfx::Color& color);
    // YES when every character of `number` is one of the characters of `stringRange`.
    static bool validateNumber(std::string_view number, std::string_view stringRange);
    static gfx::AttributedString compoundString(std::string_view item1, const gfx::Color& color1,
                                                const gfx::Font& font1, std::string_view item2,
                                                const gfx::Color& color2, const gfx::Font& font2);
    // Pretty-printed JSON with every space, line feed and backslash removed.
    static std::string arrayChangeJSONStirng(const nlohmann::json& object);
    // A clear view of `rectParent` on `parent` with a dark 60-point box and the loading
    // pictures turning over it; remembered as the one shared loading view. No parent: nothing.
    static std::shared_ptr<ui::View> addLoadingView(ui::View* parent, const gfx::Rect& rectParent);
    static void removeLoadingView();
    // Whether the open database has a table of that name (the name is a bound parameter).
    static bool isTable(store::Database& database, std::string_view tableName);
    // The rectangle the text fills in `font` wrapped at size.width.
    static gfx::Rect getTextOfSize(std::string_view text, const gfx::Font& font, const gfx::Size& size);
    static float getCurrentSystemVersion();
    // YES when the system lets the app show notifications.
    static bool getCurrentSystemPsuhSetting();
    static std::string getAPPApiVersion();
    static std::string getAPPCurrentVersion();
    static std::string getAPPOSID();
};
