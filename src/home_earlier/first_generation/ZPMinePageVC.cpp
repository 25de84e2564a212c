#include "home_earlier/first_generation/ZPMinePageVC.h"

#include <nlohmann/json.hpp>

#include "model/LegacyRecords.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "service/JsonTransform.h"
#include "service/ZGBAPIHelper.h"

namespace {

ZPFirstGenPostFeed::Settings mineSettings() {
    ZPFirstGenPostFeed::Settings settings;
    settings.linkingRowHeight = 16;
    settings.dateOnOwnPostsOnly = false;
    settings.selectionOpens = false;
    settings.likeNeedsSignIn = false;
    settings.commentOpensTopic = true;
    settings.topicButtonOpens = false;
    settings.presentsFromOwnScreen = true;
    settings.subscribesKeyboard = true;
    settings.titleAlone = "我的";
    return settings;
}

void mineGet(const nlohmann::json& object, ZGBAPIHelper::Completion completion, ZGBAPIHelper::Failed failed) {
    ZGBAPIHelper::callAPINamedWithHttpMethod("list_my_article", "GET", nlohmann::json{{"value", jSOnStringUTF8(object)}},
                                             DataTransform::Mapping::VerifedToMapping, std::move(completion),
                                             std::move(failed));
}

}  // namespace

ZPMinePageVC::ZPMinePageVC() : ZPFirstGenPostFeed(mineSettings()) {}
ZPMinePageVC::~ZPMinePageVC() = default;

std::shared_ptr<ZPMinePageVC> ZPMinePageVC::self() { return std::static_pointer_cast<ZPMinePageVC>(shared_from_this()); }

void ZPMinePageVC::viewDidLoad() {
    minePortraitIMG = std::make_shared<ui::ImageView>();
    mineNameDisp = std::make_shared<ui::Label>();
    genderIconIMG = std::make_shared<ui::ImageView>();
    ZPFirstGenPostFeed::viewDidLoad();
    indicationPic = std::make_shared<ui::ImageView>(gfx::Image::named("person_no_vidora_bg"));
    indicationPic->setContentMode(ui::ContentMode::Center);
    indicationPic->setHidden(true);
    view()->insertSubview(indicationPic, 1);
}

void ZPMinePageVC::viewDidLayoutSubviews() {
    ZPFirstGenPostFeed::viewDidLayoutSubviews();
    if (indicationPic) indicationPic->setFrame({0, 80, view()->bounds().width(), 160});
}

void ZPMinePageVC::dataConfiguration() {
    mineGet(
        {{"page", 0}, {"type", nlohmann::json::array({4})}},
        base::weakly(self(), [](ZPMinePageVC& vc, const LegacyReply& reply) {
            vc.dataArray.clear();
            vc.setMasksStale();
            vc.needEndedPageNo = 0;
            if (vc.stateOfRefresh > 0) vc.mainTable()->reloadData();
            vc.dataArray = first_gen_post::postsOfReply(reply);
            vc.setMasksStale();
            vc.refreshHeader()->endRefreshing();
            vc.mainTable()->reloadData();
            vc.stateOfRefresh = 0;
            if (vc.indicationPic) vc.indicationPic->setHidden(!vc.dataArray.empty());
        }),
        base::weakly(self(), [](ZPMinePageVC& vc, bool, const base::Error&) { vc.networkFailed(); }));
}

void ZPMinePageVC::footerRefreshing() {
    stateOfRefresh += 1;
    mainTable()->reloadData();
    const int64_t page = needEndedPageNo + 1;
    mineGet(
        {{"page", page == 0 ? -1 : page}},
        base::weakly(self(), [page](ZPMinePageVC& vc, const LegacyReply& reply) {
            auto posts = first_gen_post::postsOfReply(reply);
            vc.needEndedPageNo = posts.empty() ? -1 : page;
            vc.setMasksStale();
            vc.dataArray.insert(vc.dataArray.end(), posts.begin(), posts.end());
            vc.refreshFooter()->endRefreshing();
            vc.mainTable()->reloadData();
        }),
        base::weakly(self(), [](ZPMinePageVC& vc, bool, const base::Error&) { vc.networkFailed(); }));
}

void ZPMinePageVC::clickRefresh() {
    dataArray.clear();
    setMasksStale();
    if (mainTable()) mainTable()->reloadData();
    ZPFirstGenPostFeed::clickRefresh();
}

void ZPMinePageVC::jumpListDetailWithVidOraData(const std::shared_ptr<Result>& post) {
    performSegueWithIdentifier("segueToCommentDetail", std::any{post});
}

void ZPMinePageVC::prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) {
    // The detail shows the post it was opened for.
    if (segue.identifier() != "segueToCommentDetail") return;
    const auto* post = std::any_cast<std::shared_ptr<Result>>(&sender);
    auto destination = segue.destinationViewController();
    if (!post || !destination) return;
    ui::setValueForKey(destination.get(), "currentVidOra", std::any{*post});
    destination->setHidesBottomBarWhenPushed(true);
}
