#include "topics/HuaTiShouYeViewController.h"

#include <nlohmann/json.hpp>

#include "platform/base/Error.h"
#include "platform/base/Log.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Color.h"
#include "platform/ui/View.h"
#include "service/ZpApiUtil.h"

HuaTiShouYeViewController::HuaTiShouYeViewController() : reply_(std::make_unique<nlohmann::json>()) { setTitle("话题"); }

HuaTiShouYeViewController::~HuaTiShouYeViewController() = default;

const nlohmann::json& HuaTiShouYeViewController::topicsReply() const { return *reply_; }

void HuaTiShouYeViewController::viewDidLoad() { view()->setBackgroundColor(gfx::Color::white()); }

void HuaTiShouYeViewController::headerRereshing() {
    page_ = 0;
    auto self = std::static_pointer_cast<HuaTiShouYeViewController>(shared_from_this());
    ZpApiUtil::getHuaTiShouYeTask(
        page_,
        base::weakly(self, [](HuaTiShouYeViewController& screen, const nlohmann::json& reply) { *screen.reply_ = reply; }),
        [](const std::optional<base::Error>& error) {
            base::Log::line("话题首页加载失败: " + (error ? error->localizedDescription() : std::string()));
        });
}
