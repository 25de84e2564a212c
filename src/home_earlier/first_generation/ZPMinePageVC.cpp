/*
 * Loads the posts returned by the "list_my_article" call into the first-generation feed it derives
 * from, with that feed's behaviour set by mineSettings. dataConfiguration asks for page 0 and
 * replaces the list, while footerRefreshing appends the next page. Both run every reply through a
 * paging_ ticket, so a reply that paging_ no longer accepts only stops its spinner. stateOfRefresh
 * counts appended pages and goes back to 0 when a first page lands. indicationPic becomes visible
 * only after a first page arrives empty.
 */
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

// Sets the base feed's behaviour for this page: the show-all row is 16 pt high, the main row shows
// the date on every post, and the title is this text alone.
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

// Every request sends its parameters as one JSON text, made by jSOnStringUTF8, under the single
// key "value". Replies are mapped by VerifedToMapping and then handed to completion or failed.
void mineGet(const nlohmann::json& object, ZGBAPIHelper::Completion completion, ZGBAPIHelper::Failed failed) {
    ZGBAPIHelper::callAPINamedWithHttpMethod("list_my_article", "GET", nlohmann::json{{"value", jSOnStringUTF8(object)}},
                                             DataTransform::Mapping::VerifedToMapping, std::move(completion),
                                             std::move(failed));
}

}  // namespace

ZPMinePageVC::ZPMinePageVC() : ZPFirstGenPostFeed(mineSettings()) {}
ZPMinePageVC::~ZPMinePageVC() = default;

// Requires the page to be owned by a shared_ptr, because the callbacks below hand self() to
// base::weakly.
std::shared_ptr<ZPMinePageVC> ZPMinePageVC::self() { return std::static_pointer_cast<ZPMinePageVC>(shared_from_this()); }

void ZPMinePageVC::viewDidLoad() {
    // The header outlets are created before the base class's viewDidLoad runs. The empty-list
    // picture is added after it, at subview index 1, and stays hidden until a first page arrives
    // empty.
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
    // Places a 160 pt band across the full width, 80 pt from the top. The null test covers a
    // layout pass that happens before viewDidLoad.
    if (indicationPic) indicationPic->setFrame({0, 80, view()->bounds().width(), 160});
}

void ZPMinePageVC::dataConfiguration() {
    // Taking this ticket starts a first-page load, and paging_ decides below, by this ticket,
    // whether the reply still counts. The first page is asked with page 0 and type [4], while
    // later pages send only the page number.
    const auto ticket = paging_.refresh();
    mineGet(
        {{"page", 0}, {"type", nlohmann::json::array({4})}},
        base::weakly(self(), [ticket](ZPMinePageVC& vc, const LegacyReply& reply) {
            auto posts = first_gen_post::postsOfReply(reply);
            // If paging_ no longer accepts this ticket, the reply only stops the header spinner
            // and the list stays as it was.
            if (!vc.paging_.arrived(ticket, posts.size())) {
                vc.refreshHeader()->endRefreshing();
                return;
            }
            vc.dataArray.clear();
            vc.setMasksStale();
            // When pages had been appended (stateOfRefresh above 0), the table is reloaded once
            // with the emptied list before the new posts go in.
            if (vc.stateOfRefresh > 0) vc.mainTable()->reloadData();
            vc.dataArray = std::move(posts);
            vc.setMasksStale();
            vc.refreshHeader()->endRefreshing();
            vc.mainTable()->reloadData();
            vc.stateOfRefresh = 0;
            // Example: a first page of 0 posts shows the picture, and a first page of 1 or more
            // posts hides it.
            if (vc.indicationPic) vc.indicationPic->setHidden(!vc.dataArray.empty());
        }),
        base::weakly(self(), [ticket](ZPMinePageVC& vc, bool, const base::Error&) {
            // failed() says whether the failure still counts for this ticket. If it does not, only
            // the spinner stops and no failure message is shown.
            if (vc.paging_.failed(ticket)) {
                vc.networkFailed();
            } else {
                vc.refreshHeader()->endRefreshing();
            }
        }));
}

void ZPMinePageVC::footerRefreshing() {
    const auto ticket = paging_.nextPage(refreshHeader().get());
    if (!ticket) {
        // The first page or a page is on its way: this pull asks for nothing.
        refreshFooter()->endRefreshing();
        return;
    }
    // Counts this pull-up. dataConfiguration reloads the emptied table when the count is above 0,
    // then resets it to 0.
    stateOfRefresh += 1;
    mainTable()->reloadData();
    mineGet(
        {{"page", ticket->page}},
        base::weakly(self(), [ticket = *ticket](ZPMinePageVC& vc, const LegacyReply& reply) {
            // A page asked before the latest refresh belongs to the list it replaced.
            if (!vc.paging_.isCurrent(ticket)) {
                vc.refreshFooter()->endRefreshing();
                return;
            }
            // Posts that are not a list make a failed page (asked again), not the end.
            if (!reply.response || !reply.response->result) {
                vc.paging_.failed(ticket);
                vc.networkFailed();
                return;
            }
            auto posts = first_gen_post::postsOfReply(reply);
            // A page without posts is asked again by the next pull-up.
            vc.paging_.arrived(ticket, posts.size());
            vc.setMasksStale();
            // The new posts go after those already shown, in reply order.
            vc.dataArray.insert(vc.dataArray.end(), posts.begin(), posts.end());
            vc.refreshFooter()->endRefreshing();
            vc.mainTable()->reloadData();
        }),
        base::weakly(self(), [ticket = *ticket](ZPMinePageVC& vc, bool, const base::Error&) {
            if (vc.paging_.failed(ticket)) {
                vc.networkFailed();
            } else {
                vc.refreshFooter()->endRefreshing();
            }
        }));
}

void ZPMinePageVC::clickRefresh() {
    dataArray.clear();
    setMasksStale();
    if (mainTable()) mainTable()->reloadData();
    // A page still on its way belongs to the list just emptied: the refresh supersedes it.
    if (refreshHeader() && !refreshHeader()->isRefreshing() && refreshFooter()->isRefreshing()) {
        // The keyboard is closed and the header's own refresh is started instead of the base
        // refresh.
        closeKeyboard();
        refreshHeader()->beginRefreshing();
        return;
    }
    ZPFirstGenPostFeed::clickRefresh();
}

void ZPMinePageVC::jumpListDetailWithVidOraData(const std::shared_ptr<Result>& post) {
    performSegueWithIdentifier("segueToCommentDetail", std::any{post});
}

void ZPMinePageVC::prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) {
    // The detail shows the post it was opened for.
    if (segue.identifier() != "segueToCommentDetail") return;
    // any_cast on a pointer yields null when the sender holds no post, and the destination is then
    // left untouched.
    const auto* post = std::any_cast<std::shared_ptr<Result>>(&sender);
    auto destination = segue.destinationViewController();
    if (!post || !destination) return;
    // The post reaches the detail through key-value coding under "currentVidOra", and the bottom
    // bar is hidden for the push.
    ui::setValueForKey(destination.get(), "currentVidOra", std::any{*post});
    destination->setHidesBottomBarWhenPushed(true);
}
