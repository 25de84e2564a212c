/*
 * Runs the first-generation elite post feed: a pull-down chains four requests (page 0, the next
 * page, the topics, the comic groups), and each step goes on only while its ticket from `paging_`
 * still belongs to the list being shown. The last step ends the header and reloads the table. Page
 * 0's post ids go into `recommandedVidOraIDs`, so `appendFiltered` drops them from later pages.
 * Topic and group rows sit at fixed sections worked out from the counts and cached in optionals,
 * which are reset when those arrays are replaced. Every change to the shown data is followed by
 * `setMasksStale`.
 */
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

// The base feed is built from value-initialized settings.
ZPFirstGenPostFeed::Settings eliteSettings() { return {}; }

// A GET of the feed with the object as "value".
void eliteGet(const std::string& action, const nlohmann::json& object, ZGBAPIHelper::Completion completion,
              ZGBAPIHelper::Failed failed) {
    // The request object is turned into a UTF-8 JSON string and sent as the only parameter,
    // "value", so each caller passes just its page fields.
    ZGBAPIHelper::callAPINamedWithHttpMethod(action, "GET", nlohmann::json{{"value", jSOnStringUTF8(object)}},
                                             DataTransform::Mapping::VerifedToMapping, std::move(completion),
                                             std::move(failed));
}

}  // namespace

ZPEliteArticleVC::ZPEliteArticleVC() : ZPFirstGenPostFeed(eliteSettings()) {}
ZPEliteArticleVC::~ZPEliteArticleVC() = default;

// Requires the feed to be owned by a shared_ptr (the registry builds it with make_shared). Each
// request callback gets it through `base::weakly`.
std::shared_ptr<ZPEliteArticleVC> ZPEliteArticleVC::self() { return std::static_pointer_cast<ZPEliteArticleVC>(shared_from_this()); }

void ZPEliteArticleVC::viewWillDisappear(bool animated) {
    ZPFirstGenPostFeed::viewWillDisappear(animated);
    closeKeyboard();
}

// ---- inserted rows

std::set<long> ZPEliteArticleVC::topicPositionsFor(size_t topics) {
    // Any count outside 1 to 3 gives no topic rows at all, so four topics give none rather than
    // three. For example, 2 topics give {1, 4, 22, 25}.
    if (topics == 0 || topics > 3) return {};
    std::set<long> positions;
    for (size_t i = 0; i < topics; ++i) {
        positions.insert(1 + 3 * static_cast<long>(i));
        positions.insert(22 + 3 * static_cast<long>(i));
    }
    return positions;
}

std::set<long> ZPEliteArticleVC::cartoonPositionsFor(size_t groups) {
    // Groups only count from 1 to 5; for example, 3 groups give {6, 10, 14}. With 5 groups,
    // section 22 is also a topic section.
    if (groups == 0 || groups > 5) return {};
    std::set<long> positions;
    for (size_t i = 0; i < groups; ++i) positions.insert(6 + 4 * static_cast<long>(i));
    return positions;
}

const std::set<long>& ZPEliteArticleVC::insertPositions() {
    // Cached until `loadTopics` resets it, so any other code that replaces `insertArray` must
    // reset `insertPositions_` as well.
    if (!insertPositions_) insertPositions_ = topicPositionsFor(insertArray.size());
    return *insertPositions_;
}

const std::set<long>& ZPEliteArticleVC::insertCartoonPositions() {
    if (!insertCartoonPositions_) insertCartoonPositions_ = cartoonPositionsFor(cartoonListArray.size());
    return *insertCartoonPositions_;
}

long ZPEliteArticleVC::topicNumberOfSection(long section) {
    // Mirrors `topicPositionsFor`: sections 1+3i and 22+3i map back to topic i.
    switch (section) {
        case 1: case 22: return 0;
        case 4: case 25: return 1;
        case 7: case 28: return 2;
        default: return -1;
    }
}

unsigned ZPEliteArticleVC::insertedRowsMask(long section) const {
    // The cast is needed because the position caches are filled lazily by non-const accessors. If
    // section 22 has both a topic and the fifth group, the mask holds both bits, (1<<11)|(1<<12).
    auto& self = const_cast<ZPEliteArticleVC&>(*this);
    unsigned mask = 0;
    if (self.insertPositions().count(section)) mask |= 1u << kKindTopic;
    if (self.insertCartoonPositions().count(section)) mask |= 1u << kKindCartoon;
    return mask;
}

bool ZPEliteArticleVC::isRecommended(long section) const {
    // A section counts as recommended when its index is below the number of distinct page-0 ids.
    // For example, 20 distinct ids cover sections 0 to 19.
    return section >= 0 && static_cast<size_t>(section) < recommandedVidOraIDs.size();
}

void ZPEliteArticleVC::registerInsertedRows(ui::TableView& tableView) {
    tableView.registerClass<ZPTopicListCell>(kTopicRowIdentifier);
    tableView.registerClass<ZPCartoonGroupCell>(kCartoonRowIdentifier);
}

double ZPEliteArticleVC::insertedRowHeight(int kind) const {
    // Group rows have a fixed height; any kind that is neither topic nor group gets 0.
    if (kind == kKindCartoon) return 156;
    if (kind != kKindTopic) return 0;
    const double d = const_cast<ZPEliteArticleVC&>(*this).view()->bounds().width() - 16;
    // Uses the same 33:85 picture ratio as `ZPNewEliteCell`. For a width of 375: d = 359,
    // 359*33/85 ≈ 139.4, 343/3 ≈ 114.3, plus 71, which gives ≈ 324.7.
    return d * 33 / 85 + (d - 16) / 3 + 24 + 28 + 19;
}

std::shared_ptr<ui::TableViewCell> ZPEliteArticleVC::insertedRowCell(ui::TableView& tableView, const ui::IndexPath& indexPath,
                                                                    int kind) {
    if (kind == kKindTopic) {
        auto cell = std::dynamic_pointer_cast<ZPTopicListCell>(tableView.dequeueReusableCellWithIdentifier(kTopicRowIdentifier, indexPath));
        // A dequeued cell of another type yields no cell.
        if (!cell) return nullptr;
        // `adCounting` keeps the topic number of the last configured topic row, or −1. A cell
        // whose number is out of range is returned without being configured.
        adCounting = topicNumberOfSection(indexPath.section);
        if (adCounting >= 0 && static_cast<size_t>(adCounting) < insertArray.size()) {
            cell->cellConfigurationWithResult(*insertArray[static_cast<size_t>(adCounting)]);
            cell->changeTags(adCounting);
        }
        return cell;
    }
    // Every kind other than topic is handled as a comic group here.
    auto cell = std::dynamic_pointer_cast<ZPCartoonGroupCell>(tableView.dequeueReusableCellWithIdentifier(kCartoonRowIdentifier, indexPath));
    if (!cell) return nullptr;
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // (section − 6) / 4; for example, section 14 shows group 2. An index out of range leaves the
    // cell with no group.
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
    // Unlike the topic branch, this one also checks the kind, so an unknown kind opens nothing.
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
        // Only page-0 ids are checked, and appended posts never join the set, so a post repeated
        // between two later pages is kept.
        if (recommandedVidOraIDs.count(post->xx_id.integerValue())) {
            if (repeated < 10) repeats += (repeated ? ", " : "") + post->xx_id.stringValue();
            // For example, 12 repeats log ten ids, then ", …", then "(12)".
            if (repeated == 10) repeats += ", …";
            ++repeated;
            continue;
        }
        dataArray.push_back(post);
    }
    if (repeated == 1) base::Log::line("重复数据 " + repeats + "已经被过滤");
    if (repeated > 1) base::Log::line("重复数据 " + repeats + "已经被过滤 (" + std::to_string(repeated) + ")");
    // The table's section layout depends on `dataArray`, so the masks must be redone after every
    // append.
    setMasksStale();
}

void ZPEliteArticleVC::dataConfiguration() {
    // Page 0 is the pull-down's own page; page 1 follows as the list's next page.
    const auto pull = paging_.refresh();
    eliteGet(
        "list_singlepic2", {{"page", 0}, {"costype", 1}},
        base::weakly(self(), [pull](ZPEliteArticleVC& vc, const LegacyReply& reply) {
            auto posts = first_gen_post::postsOfReply(reply);
            // A page that does not settle this pull-down stops the chain and closes the header.
            if (!vc.paging_.arrived(pull, posts.size())) {
                vc.refreshHeader()->endRefreshing();
                return;
            }
            vc.dataArray.clear();
            vc.setMasksStale();
            // `stateOfRefresh` counts the pull-ups since the last pull-down ended; if any
            // happened, the table is first reloaded with no posts.
            if (vc.stateOfRefresh > 0) vc.mainTable()->reloadData();
            vc.dataArray = std::move(posts);
            vc.recommandedVidOraIDs.clear();
            // Rebuilt from page 0 alone, so a new pull-down forgets the previous list's ids.
            for (const auto& post : vc.dataArray) vc.recommandedVidOraIDs.insert(post->xx_id.integerValue());
            vc.setMasksStale();
            // Hands on the pull-down's ticket, not the page ticket, so the next steps check
            // against the list they belong to.
            vc.loadSecondPage(pull);
        }),
        base::weakly(self(), [pull](ZPEliteArticleVC& vc, bool, const base::Error&) {
            if (vc.paging_.failed(pull)) {
                vc.networkFailed();
            } else {
                vc.refreshHeader()->endRefreshing();
            }
        }));
}

void ZPEliteArticleVC::loadSecondPage(const ui::ListPaging::Ticket& pull) {
    const auto ticket = paging_.nextPage();
    if (!ticket) return;  // never: page 0 has just settled the list
    eliteGet(
        "list_singlepic2", {{"page", ticket->page}, {"costype", 1}},
        base::weakly(self(), [pull, ticket = *ticket](ZPEliteArticleVC& feed, const LegacyReply& page) {
            auto posts = first_gen_post::postsOfReply(page);
            if (!feed.paging_.arrived(ticket, posts.size())) {
                feed.refreshHeader()->endRefreshing();
                return;
            }
            feed.appendFiltered(posts);
            // Topics are asked for only after the second page has been merged, which keeps the
            // order of steps fixed.
            feed.loadTopics(pull);
        }),
        base::weakly(self(), [ticket = *ticket](ZPEliteArticleVC& vc, bool, const base::Error&) {
            if (vc.paging_.failed(ticket)) {
                vc.networkFailed();
            } else {
                vc.refreshHeader()->endRefreshing();
            }
        }));
}

void ZPEliteArticleVC::loadTopics(const ui::ListPaging::Ticket& pull) {
    eliteGet(
        "list_singlepic2_theme_in_singlepic2", {{"page", 0}},
        base::weakly(self(), [pull](ZPEliteArticleVC& vc, const LegacyReply& reply) {
            // A later pull-down replaced the list: its own steps finish it.
            if (!vc.paging_.isCurrent(pull)) return;
            vc.insertArray = first_gen_post::postsOfReply(reply);
            // Dropping the cache makes the topic positions follow the new number of topics.
            vc.insertPositions_.reset();
            vc.setMasksStale();
            vc.loadCartoons(pull);
        }),
        base::weakly(self(), [pull](ZPEliteArticleVC& vc, bool, const base::Error&) {
            // A failure from an older pull-down is ignored.
            if (vc.paging_.isCurrent(pull)) vc.networkFailed();
        }));
}

void ZPEliteArticleVC::loadCartoons(const ui::ListPaging::Ticket& pull) {
    ZPNetUtil::getOnlyRectCartoonListByApi(
        "list_rec_group", 0,
        base::weakly(self(), [pull](ZPEliteArticleVC& vc, ZPNetUtil::Groups groups) {
            if (!vc.paging_.isCurrent(pull)) return;
            // A reply without a list keeps the groups shown so far.
            if (groups) {
                // Reset before the swap so the next lookup counts the new groups.
                vc.insertCartoonPositions_.reset();
                vc.cartoonListArray = std::move(*groups);
                vc.setMasksStale();
            }
            vc.endPullDown();
        }),
        // The groups are extras: a lost connection ends the pull-down like a reply without a list.
        base::weakly(self(), [pull](ZPEliteArticleVC& vc, const base::Error&) {
            if (vc.paging_.isCurrent(pull)) vc.endPullDown();
        }));
}

void ZPEliteArticleVC::endPullDown() {
    // The closing step of every pull-down that gets this far, whether the groups arrived or not.
    refreshHeader()->endRefreshing();
    mainTable()->reloadData();
    // Zeroing the pull-up count means the next pull-down will not reload the table empty first.
    stateOfRefresh = 0;
}

void ZPEliteArticleVC::loadNextPageOfVidOraAndThen(const ui::ListPaging::Ticket& ticket, PageLoaded completion) {
    eliteGet(
        "list_singlepic2", {{"page", ticket.page}, {"costype", 1}},
        base::weakly(self(), [ticket, completion = std::move(completion)](ZPEliteArticleVC& vc, const LegacyReply& reply) {
            // A page asked before the latest pull-down belongs to the list it replaced.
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
            // An empty page is reported to the completion as the end.
            const bool ended = posts.empty();
            // A page without posts is asked again by the next pull-up.
            vc.paging_.arrived(ticket, posts.size());
            // The count is the number of posts shown before this page's posts are appended.
            if (completion) completion(static_cast<long>(vc.dataArray.size()), ended, std::move(posts));
        }),
        base::weakly(self(), [ticket](ZPEliteArticleVC& vc, bool, const base::Error&) {
            if (vc.paging_.failed(ticket)) {
                vc.networkFailed();
            } else {
                vc.refreshFooter()->endRefreshing();
            }
        }));
}

void ZPEliteArticleVC::footerRefreshing() {
    // With no ticket, either a page is already on its way or nothing more can be asked for.
    const auto ticket = paging_.nextPage(refreshHeader().get());
    if (!ticket) {
        // A page of the pull-down or of a pull-up is on its way: this pull asks for nothing.
        refreshFooter()->endRefreshing();
        return;
    }
    // Counting this pull-up makes a pull-down that finishes later reload the table empty before
    // refilling it.
    stateOfRefresh += 1;
    mainTable()->reloadData();
    // The count and end flag are not used; the page is filtered against page 0, then appended, and
    // the footer is closed.
    loadNextPageOfVidOraAndThen(*ticket, base::weakly(self(), [](ZPEliteArticleVC& vc, long, bool, std::vector<std::shared_ptr<Result>> posts) {
        vc.appendFiltered(posts);
        vc.refreshFooter()->endRefreshing();
        vc.mainTable()->reloadData();
    }));
}
