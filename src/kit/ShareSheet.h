#pragma once
#include <string>
#include <vector>

#include "platform/ext/Sharing.h"

namespace kit {

// The share sheet as the screens open it: the component's key from the settings, its
// placeholder text "你要分享的文字", the picture `pictureName` until the screen sets its own,
// and the platforms in sheet order (WeChat chat, WeChat moments, Weibo, QQ zone unless given).
ext::ShareSheetRequest shareSheetRequest(const std::string& pictureName = "58.png",
                                         std::vector<std::string> platforms = {});

}  // namespace kit
