#include "home_earlier/first_generation/ZPEliteArticleVC.h"

#include <nlohmann/json.hpp>

#include "comics/ZPCarttonListTableVC.h"
#include "kit/ZPVidOraVCProtocol.h"
#include "model/LegacyRecords.h"
#include "model/ZPCartoonGroup.h"
#include "platform/base/Log.h"
#include "platform/base/Weak.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "service/JsonTransform.h"
#include "service/ZGBAPIHelper.h"
#include "service/ZPNetUtil.h"
#include "topics/ZPTopicListCell.h"

namespace {

ZPFirstGenPostFeed::Settings eliteSettings() { return {}; }

// A GET of the feed with the object as "value".
void eliteGet(const std::string& action, const nlohmann::json& object, ZGBAPIHelper::Completion completion,
              ZGBAPIHelper::Failed failed) {
    ZGBAPIHelper::callAPINamedWithHttpMethod(action, "GET", nlohmann::json{{"value", jSOnStringUTF8(object)}},
                                             DataTransform::Mapping::VerifedToMapping, std::move(completion),
                                             std::move(failed));
}

}  // namespace

ZPEliteArticleVC::ZPEliteArticleVC() : ZPFirstGenPostFeed(eliteSettings()) { needEndedPageNo = -1; }
ZPEliteArticleVC::~ZPEliteArticleVC() = default;

std::shared_ptr<ZPEliteArticleVC> ZPEliteArticleVC::self() { return std::static_pointer_cast<ZPEliteArticleVC>(shared_from_this()); }

void ZPEliteArticleVC::viewWillDisappear(bool animated) {
    ZPFirstGenPostFeed::viewWillDisappear(animated);
    closeKeyboard();
}

// ---- inserted rows

std::set<long> ZPEliteArticleVC::topicPositionsFor(size_t topics) {
    if (topics == 0 || topics > 3) return {};
    std::set<long> positions;
    for (size_t i = 0; i < topics; ++i) {
        positions.insert(1 + 3 * static_cast<long>(i));
        positions.insert(22 + 3 * static_cast<long>(i));
    }
    return positions;
}

std::set<long> ZPEliteArticleVC::cartoonPositionsFor(size_t groups) {
    if (groups == 0 || groups > 5) return {};
    std::set<long> positions;
    for (size_t i = 0; i < groups; ++i) positions.insert(6 + 4 * static_cast<long>(i));
    return positions;
}

const std::set<long>& ZPEliteArticleVC::insertPositions() {
    if (!insertPositions_) insertPositions_ = topicPositionsFor(insertArray.size());
    return *insertPositions_;
}

const std::set<long>& ZPEliteArticleVC::insertCartoonPositions() {
    if (!insertCartoonPositions_) insertCartoonPositions_ = cartoonPositionsFor(cartoonListArray.size());
    return *insertCartoonPositions_;
}

long ZPEliteArticleVC::topicNumberOfSection(long section) {
    switch (section) {
        case 1: case 22: return 0;
        case 4: case 25: return 1;
        case 7: case 28: return 2;
        default: return -1;
    }
}

unsigned ZPEliteArticleVC::insertedRowsMask(long section) const {
    auto& self = const_cast<ZPEliteArticleVC&>(*this);
    unsigned mask = 0;
    if (self.insertPositions().count(section)) mask |= 1u << kKindTopic;
    if (self.insertCartoonPositions().count(section)) mask |= 1u << kKindCartoon;
    return mask;
}

bool ZPEliteArticleVC::isRecommended(long section) const {
    return section >= 0 && static_cast<size_t>(section) < recommandedVidOraIDs.size();
}

void ZPEliteArticleVC::registerInsertedRows(ui::TableView& tableView) {
    tableView.registerClass<ZPTopicListCell>(kTopicRowIdentifier);
    tableView.registerClass<ZPCartoonGroupCell>(kCartoonRowIdentifier);
}

double ZPEliteArticleVC::insertedRowHeight(int kind) const {
    if (kind == kKindCartoon) return 156;
    if (kind != kKindTopic) return 0;
    const double d = const_cast<ZPEliteArticleVC&>(*this).view()->bounds().width() - 16;
    return d * 33 / 85 + (d - 16) / 3 + 24 + 28 + 19;
}

std::shared_ptr<ui::TableViewCell> ZPEliteArticleVC::insertedRowCell(ui::TableView& tableView, const ui::IndexPath& indexPath,
                                                                    int kind) {
    if (kind == kKindTopic) {
        auto cell = std::dynamic_pointer_cast<ZPTopicListCell>(tableView.dequeueReusableCellWithIdentifier(kTopicRowIdentifier, indexPath));
        if (!cell) return nullptr;
        adCounting = topicNumberOfSection(indexPath.section);
        if (adCounting >= 0 && static_cast<size_t>(adCounting) < insertArray.size()) {
            cell->cellConfigurationWithResult(*insertArray[static_cast<size_t>(adCounting)]);
            cell->changeTags(adCounting);
        }
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<ZPCartoonGroupCell>(tableView.dequeueReusableCellWithIdentifier(kCartoonRowIdentifier, indexPath));
    if (!cell) return nullptr;
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const long n = cartoonNumberOfSection(indexPath.section);
    cell->cartoonGroup = n >= 0 && static_cast<size_t>(n) < cartoonListArray.size() ? cartoonListArray[static_cast<size_t>(n)] : nullptr;
    cell->setNeedsLayout();
    return cell;
}

void ZPEliteArticleVC::insertedRowSelected(int kind, long section) {
    if (kind == kKindTopic) {
        const long n = topicNumberOfSection(section);
        if (n >= 0 && static_cast<size_t>(n) < insertArray.size()) {
            zp_vidora_vc::jumpToTopicWithThemeData(delegate, insertArray[static_cast<size_t>(n)]);
        }
        return;
    }
    const long n = cartoonNumberOfSection(section);
    if (kind == kKindCartoon && n >= 0 && static_cast<size_t>(n) < cartoonListArray.size()) {
        zp_vidora_vc::jumpToCartoonWithCartoon(delegate, cartoonListArray[static_cast<size_t>(n)]);
    }
}

// ---- loading

void ZPEliteArticleVC::appendFiltered(const std::vector<std::shared_ptr<Result>>& posts) {
    // The repeats in one line per page (a line per post would cost a page of 1,000 as many): the
    // first ten ids, then the count.
    std::string repeats;
    size_t repeated = 0;
    for (const auto& post : posts) {
        if (recommandedVidOraIDs.count(post->xx_id.integerValue())) {
            if (repeated < 10) repeats += (repeated ? ", " : "") + post->xx_id.stringValue();
            if (repeated == 10) repeats += ", …";
            ++repeated;
            continue;
        }
        dataArray.push_back(post);
    }
    if (repeated == 1) base::Log::line("重复数据 " + repeats + "已经被过滤");
    if (repeated > 1) base::Log::line("重复数据 " + repeats + "已经被过滤 (" + std::to_string(repeated) + ")");
    setMasksStale();
}

void ZPEliteArticleVC::dataConfiguration() {
    const uint64_t pull = ++pull_;
    const auto failed = base::weakly(self(), [](ZPEliteArticleVC& vc, bool, const base::Error&) { vc.networkFailed(); });
    eliteGet(
        "list_singlepic2", {{"page", 0}, {"costype", 1}},
        base::weakly(self(), [pull, failed](ZPEliteArticleVC& vc, const LegacyReply& reply) {
            vc.dataArray.clear();
            vc.setMasksStale();
            if (vc.stateOfRefresh > 0) vc.mainTable()->reloadData();
            vc.dataArray = first_gen_post::postsOfReply(reply);
            vc.recommandedVidOraIDs.clear();
            for (const auto& post : vc.dataArray) vc.recommandedVidOraIDs.insert(post->xx_id.integerValue());
            vc.setMasksStale();
            eliteGet("list_singlepic2", {{"page", 1}, {"costype", 1}},
                     base::weakly(vc.self(), [pull](ZPEliteArticleVC& feed, const LegacyReply& page) {
                         feed.appendFiltered(first_gen_post::postsOfReply(page));
                         feed.needEndedPageNo = 1;
                         feed.loadTopics(pull);
                     }),
                     failed);
        }),
        failed);
}

void ZPEliteArticleVC::loadTopics(uint64_t pull) {
    eliteGet(
        "list_singlepic2_theme_in_singlepic2", {{"page", 0}},
        base::weakly(self(), [pull](ZPEliteArticleVC& vc, const LegacyReply& reply) {
            vc.insertArray = first_gen_post::postsOfReply(reply);
            vc.insertPositions_.reset();
            vc.setMasksStale();
            vc.loadCartoons(pull);
        }),
        base::weakly(self(), [](ZPEliteArticleVC& vc, bool, const base::Error&) { vc.networkFailed(); }));
}

void ZPEliteArticleVC::loadCartoons(uint64_t) {
    ZPNetUtil::getOnlyRectCartoonListByApi(
        "list_rec_group", 0,
        base::weakly(self(), [](ZPEliteArticleVC& vc, ZPNetUtil::Groups groups) {
            // A reply without a list keeps the groups shown so far.
            if (groups) {
                vc.insertCartoonPositions_.reset();
                vc.cartoonListArray = std::move(*groups);
                vc.setMasksStale();
            }
            vc.endPullDown();
        }),
        // The groups are extras: a lost connection ends the pull-down like a reply without a list.
        base::weakly(self(), [](ZPEliteArticleVC& vc, const base::Error&) { vc.endPullDown(); }));
}

void ZPEliteArticleVC::endPullDown() {
    refreshHeader()->endRefreshing();
    mainTable()->reloadData();
    stateOfRefresh = 0;
}

void ZPEliteArticleVC::loadNextPageOfVidOraAndThen(PageLoaded completion) {
    int64_t page = needEndedPageNo + 1;
    const int64_t sent = page == 0 ? -1 : page;
    const uint64_t pull = pull_;
    eliteGet(
        "list_singlepic2", {{"page", sent}, {"costype", 1}},
        base::weakly(self(), [page, pull, completion = std::move(completion)](ZPEliteArticleVC& vc, const LegacyReply& reply) {
            // A page asked for before the latest pull-down belongs to the list it replaced.
            if (pull != vc.pull_) {
                vc.refreshFooter()->endRefreshing();
                return;
            }
            auto posts = first_gen_post::postsOfReply(reply);
            const bool ended = posts.empty();
            vc.needEndedPageNo = ended ? -1 : page;
            if (completion) completion(static_cast<long>(vc.dataArray.size()), ended, std::move(posts));
        }),
        base::weakly(self(), [](ZPEliteArticleVC& vc, bool, const base::Error&) { vc.networkFailed(); }));
}

void ZPEliteArticleVC::footerRefreshing() {
    stateOfRefresh += 1;
    mainTable()->reloadData();
    loadNextPageOfVidOraAndThen(base::weakly(self(), [](ZPEliteArticleVC& vc, long, bool, std::vector<std::shared_ptr<Result>> posts) {
        vc.appendFiltered(posts);
        vc.refreshFooter()->endRefreshing();
        vc.mainTable()->reloadData();
    }));
}
