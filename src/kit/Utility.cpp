/*
 * Turns menu titles and an author's blacklist and privilege fields into confirmation texts through
 * one shared function, so both record kinds answer alike. The view builders make labels and views
 * off-screen, then either return them for a screen to place or render them to a picture at once.
 * One-time hint flags live in the user defaults as a key stored under itself. The loading overlay
 * is kept in one weak, process-wide slot: addLoadingView fills it, removeLoadingView reads it, and
 * a reset hook clears it.
 */
#include "kit/Utility.h"

#include <cstdlib>
#include <set>

#include <nlohmann/json.hpp>

#include "kit/ColorHex.h"
#include "kit/ZingboFont.h"
#include "model/VidoraAndShareData.h"
#include "model/WorkDetailData.h"
#include "platform/base/Log.h"
#include "platform/base/ResetHooks.h"
#include "platform/base/Text.h"
#include "platform/base/UserDefaults.h"
#include "platform/ext/PushClient.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/store/Database.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

namespace utility_detail {

// The confirmation text of a menu title for a record's author (both record kinds).
std::string utilityConfirmation(std::string_view title, int64_t isInBlacklist, int64_t privilege) {
    // Any privilege other than 2 or 3, including 0, gets the ordinary texts.
    const bool administrator = privilege == 2 || privilege == 3;
    // For example, "举报该作品" from a non-administrator falls to this prefix and gives "是否举报该作品".
    const std::string ask = "是否" + std::string(title);
    // Titles are compared exactly, so a title with extra spaces falls through to the "是否" prefix
    // text.
    if (title == "关注") {
        // Any non-zero blacklist value, not only 1, selects the blacklist text.
        return isInBlacklist != 0 ? "此用户在你的小黑屋里，确定要关注他吗？" : "十年修得同船渡，百年修得互关注！感谢关注~";
    }
    if (title == "举报该作品") {
        return administrator ? "呔！大胆刁民！竟敢举报管理员？！你还没有那个权限！嘿嘿" : ask;
    }
    if (title == "加入黑名单") {
        return administrator ? "呔！大胆刁民！竟敢拉黑管理员？！你还没有那个权限！嘿嘿"
                             : "相逢相遇都是缘，你真的决定要拉黑我吗……";
    }
    // These three titles give fixed texts whatever the blacklist and privilege values are.
    if (title == "已关注") return "是否取消关注";
    if (title == "任命为话题管理员") return "确认将用户任命为该话题管理员?";
    if (title == "取消话题管理员") return "确认将用户取消该话题管理员?";
    return ask;
}

// The one shared loading view (weak: its parent owns it).
std::weak_ptr<ui::View>& utilityLoadingView() {
    // The slot is weak, so it never keeps a removed overlay alive.
    static std::weak_ptr<ui::View> view;
    // The lambda runs only on the first call, which registers one hook that empties the slot when
    // the app's reset hooks run.
    static const bool hooked = [] {
        base::addResetHook([] { view.reset(); });
        return true;
    }();
    (void)hooked;
    return view;
}

// Frames are looked up as loadingimg_1 up to this count, so changing it needs matching picture
// names.
constexpr int kLoadingPictures = 10;
constexpr double kLoadingCycleSeconds = 0.6;
constexpr double kLoadingBoxSide = 60;

}  // namespace utility_detail

namespace ud = utility_detail;

// ---------------------------------------------------------------- confirmation texts

std::string Utility::alertViewString(std::string_view title, const VidoraAndShareData& articleData) {
    // Both record kinds reduce to the same two fields, so for the same title they give identical
    // texts.
    return ud::utilityConfirmation(title, articleData.is_in_blacklist, articleData.user_privilege);
}

std::string Utility::workAlertViewString(std::string_view title, const WorkDetailData& articleData) {
    return ud::utilityConfirmation(title, articleData.is_in_blacklist, articleData.user_privilege);
}

// ---------------------------------------------------------------- title views and the text picture

std::shared_ptr<ui::Label> Utility::getNavigationItemTitleView() {
    auto label = std::make_shared<ui::Label>(gfx::Rect(0, 20, 150, 44));
    label->setBackgroundColor(gfx::Color::clear());
    label->setTextColor(gfx::Color::black());
    label->setFont(getFont(4));
    label->setTextAlignment(gfx::TextAlignment::Center);
    return label;
}

std::shared_ptr<ui::View> Utility::getRewardNavigationItemTitleViewWithName(std::string_view name,
                                                                            std::string_view reward) {
    auto view = std::make_shared<ui::View>(gfx::Rect(0, 20, 200, 44));
    view->setBackgroundColor(gfx::Color::clear());
    // The 44-point height splits into 24 for the name and 20 for the reward, stacked with no gap.
    auto nameLabel = std::make_shared<ui::Label>(gfx::Rect(0, 0, 200, 24));
    nameLabel->setBackgroundColor(gfx::Color::clear());
    nameLabel->setText(name);
    nameLabel->setTextColor(gfx::Color::black());
    nameLabel->setFont(getFont(4));
    nameLabel->setTextAlignment(gfx::TextAlignment::Center);
    auto rewardLabel = std::make_shared<ui::Label>(gfx::Rect(0, 24, 200, 20));
    rewardLabel->setBackgroundColor(gfx::Color::clear());
    rewardLabel->setText(reward);
    // This is the same value as PicAndNumButton::kValueColor, written out here; keep the two
    // alike.
    rewardLabel->setTextColor(colorWithHex(0xF57B6E));
    rewardLabel->setFont(getFont(2));
    rewardLabel->setTextAlignment(gfx::TextAlignment::Center);
    view->addSubview(nameLabel);
    view->addSubview(rewardLabel);
    return view;
}

gfx::Image Utility::getImageFromString(std::string_view text) {
    // The tile is never put on screen; it exists only to be rendered below.
    auto tile = std::make_shared<ui::View>(gfx::Rect(0, 0, 64, 64));
    tile->setBackgroundColor(colorWithHex(0xEFEFF4));
    // The inset is 3 points on each side: 3 + 58 + 3 = 64.
    auto label = std::make_shared<ui::Label>(gfx::Rect(3, 3, 58, 58));
    label->setTextAlignment(gfx::TextAlignment::Left);
    label->setNumberOfLines(10);
    label->setText(text);
    label->setBackgroundColor(gfx::Color::clear());
    label->setFont(getFont(2));
    label->setTextColor(colorWithHex(0x595757));
    tile->addSubview(label);
    // A fixed 64-point tile: the only size that varies is the screen's scale, which the
    // settings keep to the phone profiles.
    return ui::renderView(*tile, ui::Device::screenScale(), false);
}

// ---------------------------------------------------------------- one-time hint flags

bool Utility::getFirstLaunch(std::string_view key) {
    // Anything other than the key's own text counts as a first launch: a missing value, a number
    // or another string. For example, "tipA" stored as "tipA" gives false, while "yes" gives true.
    const auto stored = base::UserDefaults::standard().objectForKey(key);
    return !(stored && stored->is_string() && stored->get<std::string>() == key);
}

void Utility::setNotFirstLaunch(std::string_view key) {
    auto& defaults = base::UserDefaults::standard();
    // The key is stored as its own value, which is exactly what getFirstLaunch tests. The store is
    // flushed right after the write.
    defaults.setString(key, key);
    defaults.synchronize();
}

// ---------------------------------------------------------------- operations no screen calls

gfx::Rect Utility::getScreenRect() { return ui::Device::screenBounds(); }

// For example, a 375-point-wide screen gives 1.171875; the value is computed in double, then
// narrowed to float.
float Utility::getRatio() { return static_cast<float>(ui::Device::screenBounds().width() / 320.0); }

gfx::Image Utility::imageWithColorSize(const gfx::Color& color, const gfx::Size& size) {
    // At scale 1 the image's pixels equal its points, so the 1 × 1 case is a single pixel.
    auto context = gfx::Context::create(size, 1.0);
    // When no context can be made, an empty image is returned without any drawing.
    if (!context) return {};
    context->setFillColor(color);
    context->fillRect({{0, 0}, size});
    return context->makeImage();
}

gfx::Image Utility::imageWithColor(const gfx::Color& color) { return imageWithColorSize(color, {1, 1}); }

bool Utility::validateNumber(std::string_view number, std::string_view stringRange) {
    // Both strings are decoded to code points, so a multi-byte character counts as one character.
    // An empty `number` passes. For example, ("12a", "0123456789") fails at 'a'.
    const std::u32string allowed = base::toU32(stringRange);
    const std::set<char32_t> set(allowed.begin(), allowed.end());
    for (char32_t c : base::toU32(number)) {
        if (!set.count(c)) return false;
    }
    return true;
}

gfx::AttributedString Utility::compoundString(std::string_view item1, const gfx::Color& color1, const gfx::Font& font1,
                                              std::string_view item2, const gfx::Color& color2,
                                              const gfx::Font& font2) {
    // item1 keeps font1 and color1 and item2 keeps its own; nothing is put between them.
    gfx::AttributedString text(item1, font1, color1);
    text.append(item2, font2, color2);
    return text;
}

std::string Utility::arrayChangeJSONStirng(const nlohmann::json& object) {
    // Indent 2 brings in spaces and line breaks, which the loop removes. Non-ASCII is kept as is,
    // and invalid UTF-8 is replaced rather than throwing.
    const std::string pretty = object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string out;
    out.reserve(pretty.size());
    // Spaces inside string values go too, so {"a":"x y"} comes out as {"a":"xy"}.
    for (char c : pretty) {
        if (c != ' ' && c != '\n' && c != '\\') out.push_back(c);
    }
    return out;
}

std::shared_ptr<ui::View> Utility::addLoadingView(ui::View* parent, const gfx::Rect& rectParent) {
    // Without a parent nothing is made and the slot keeps whatever it held.
    if (!parent) return nullptr;
    auto view = std::make_shared<ui::View>(rectParent);
    view->setBackgroundColor(gfx::Color::clear());
    // The box is centred in the overlay's own coordinates. For example, a 320 × 480 rect puts it
    // at (130, 210).
    const gfx::Rect boxFrame((rectParent.width() - ud::kLoadingBoxSide) / 2,
                             (rectParent.height() - ud::kLoadingBoxSide) / 2, ud::kLoadingBoxSide,
                             ud::kLoadingBoxSide);
    auto box = std::make_shared<ui::View>(boxFrame);
    box->setBackgroundColor(gfx::Color::black());
    box->layer()->setCornerRadius(14);
    box->setAlpha(0.8);
    view->addSubview(box);

    std::vector<gfx::Image> pictures;
    // Frames that fail to load are skipped, so the animation runs over those that exist, and the
    // list may be empty.
    for (int i = 1; i <= ud::kLoadingPictures; ++i) {
        if (auto picture = gfx::Image::named("loadingimg_" + std::to_string(i))) pictures.push_back(picture);
    }
    // The image view shares the box's frame and centres its content, so each frame sits in the
    // middle of the box at its own size.
    auto turning = std::make_shared<ui::ImageView>(boxFrame);
    turning->setContentMode(ui::ContentMode::Center);
    turning->setAnimationImages(std::move(pictures));
    turning->setAnimationDuration(ud::kLoadingCycleSeconds);
    turning->setAnimationRepeatCount(0);
    view->addSubview(turning);
    turning->startAnimating();

    parent->addSubview(view);
    // Each call overwrites the one slot, so only the most recent overlay can be reached by
    // removeLoadingView.
    ud::utilityLoadingView() = view;
    return view;
}

void Utility::removeLoadingView() {
    // If the overlay is already gone the lock fails and nothing happens. Once it leaves its
    // parent, only holders of the returned pointer keep it alive.
    if (auto view = ud::utilityLoadingView().lock()) view->removeFromSuperview();
}

bool Utility::isTable(store::Database& database, std::string_view tableName) {
    // sqlite_master lists each table name once, so the count is 0 or 1.
    auto rows = database.query("select count(*) as 'count' from sqlite_master where type ='table' and name = ?",
                               {std::string(tableName)});
    // A failed query or an empty result counts as 0, so an error reads as "no table".
    const int64_t count = rows.ok() && !rows.value().empty() ? rows.value().front().integer("count") : 0;
    // This line is logged on every call, whether the table is found or not.
    base::Log::linef("isTable %ld", static_cast<long>(count));
    return count != 0;
}

gfx::Rect Utility::getTextOfSize(std::string_view text, const gfx::Font& font, const gfx::Size& size) {
    // The origin is always (0, 0). Only size.width limits the measurement; size.height is not
    // used.
    return {{0, 0}, gfx::TextMeasurer::current()->boundingSize(text, font, size.width)};
}

float Utility::getCurrentSystemVersion() {
    const std::string version = ui::Device::systemVersion();
    // strtof reads the leading number, so "8.4.1" gives 8.4, and text without a leading number
    // gives 0.
    return std::strtof(version.c_str(), nullptr);
}

bool Utility::getCurrentSystemPsuhSetting() {
    auto push = ext::PushClient::shared();
    // Without a push client, notifications read as not allowed.
    if (!push) return false;
    // From 8.0 on, the user notification settings are asked; before that, the enabled remote
    // notification types are.
    if (getCurrentSystemVersion() >= 8.0f) return push->currentUserNotificationSettingsTypes() != ext::PushTypeNone;
    return push->enabledRemoteNotificationTypes() != ext::PushTypeNone;
}

// These are fixed texts, unlike getAPPCurrentVersion, which reads the bundle version.
std::string Utility::getAPPApiVersion() { return "1.0"; }

std::string Utility::getAPPCurrentVersion() { return ui::Device::bundleVersion(); }

std::string Utility::getAPPOSID() { return "IOS_IPhone"; }
