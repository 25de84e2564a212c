#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/gfx/Image.h"

namespace ui {
class View;
}

namespace posts {

// The share sheet of a second-generation post (post detail, post feeds): the sheet from
// kit::shareSheetRequest() over `host`, the finish toast in the centre, WeChat's picture message,
// the link "<root>/webApp/forward.html?id=<articleId>" with the title " " (none without a topic
// title) for WeChat chat, moments and QQ zone, the product's slogan (WeChat) and "#你的照片会说话#"
// text (QQ zone; Weibo with the link after a blank). The post's picture, once fetched, becomes
// every platform's picture, through `prepare` when one is given (a null result keeps "58.png");
// the picture is decoded and `prepare` runs on a worker.
void presentVidOraShareSheet(ui::View* host, int64_t articleId, bool hasThemeTitle,
                             const std::optional<std::string>& picturePath,
                             std::function<gfx::Image(const gfx::Image&)> prepare = {});

inline constexpr const char* kVidOraShareSlogan = "2014年男女生最爱的原创轻漫画APP，逗比、时尚、爆笑、内涵，热门话题，一样都不能少！";
inline constexpr const char* kVidOraShareQzoneText = "#你的照片会说话#@Zingbo漫画APP 分享了一张很赞的照片!";

}  // namespace posts
