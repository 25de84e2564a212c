#include "publish/ShareUtil.h"

#include <nlohmann/json.hpp>

#include "model/ReplyList.h"
#include "platform/base/ReplyValue.h"
#include "service/ZpRequestFrame.h"

void ShareUtil::getThemeListSuccess(std::function<void(std::vector<std::shared_ptr<ThemeList>> themes)> success,
                                    Failure failure) {
    ZpRequestFrame::request<std::vector<std::shared_ptr<ThemeList>>>(
        {"get_theme_list", net::Method::Get, nullptr, std::nullopt},
        [](const nlohmann::json& reply) {
            std::vector<std::shared_ptr<ThemeList>> themes;
            model::forEachDictionary(base::valueForKey(reply, "result"),
                                     [&](const nlohmann::json& element) { themes.push_back(ThemeList::fromDictionary(element)); });
            return themes;
        },
        std::move(success), std::move(failure));
}
