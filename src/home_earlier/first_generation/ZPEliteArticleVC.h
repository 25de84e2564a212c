#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "home_earlier/first_generation/ZPFirstGenPostFeed.h"

struct ZPCartoonGroup;

// The first-generation elite post feed ("Main" / "ZPEliteArticleVC"), first page of the home
// container: posts of "list_singlepic2" in pages. A pull-down loads the recommended page 0
// (its posts marked and never shown twice) and page 1, then the topics and the recommended comic
// groups that close fixed sections (topic rows after 1, 4, 7 and 22, 25, 28 for one to three
// topics; group rows after 6, 10, 14, 18, 22 for one to five groups). Pulling up appends pages
// from page 2; a page without posts is asked again.
class ZPEliteArticleVC : public ZPFirstGenPostFeed {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "ZPEliteArticleVC";
    // Row kinds of the inserted rows.
    static constexpr int kKindTopic = 11;
    static constexpr int kKindCartoon = 12;
    static constexpr const char* kTopicRowIdentifier = "AdditionalCell";
    static constexpr const char* kCartoonRowIdentifier = "cell_cartoon_group";

    ZPEliteArticleVC();
    ~ZPEliteArticleVC() override;

    std::set<int64_t> recommandedVidOraIDs;
    std::vector<std::shared_ptr<Result>> insertArray;
    std::vector<std::shared_ptr<ZPCartoonGroup>> cartoonListArray;
    int64_t adCounting = 0;

    // Sections closed by a topic row, from the number of topics (worked out on use).
    const std::set<long>& insertPositions();
    // Sections closed by a comic-group row, from the number of groups.
    const std::set<long>& insertCartoonPositions();
    // The topic number shown in a topic section (1, 22: 0; 4, 25: 1; 7, 28: 2), −1 elsewhere.
    static long topicNumberOfSection(long section);
    // The comic group shown in a group section: (section − 6) / 4.
    static long cartoonNumberOfSection(long section) { return (section - 6) / 4; }

    void dataConfiguration() override;
    void footerRefreshing() override;
    using PageLoaded = std::function<void(long count, bool ended, std::vector<std::shared_ptr<Result>> posts)>;
    // Loads the page of `ticket`; the completion runs for a page of the list shown that arrived.
    void loadNextPageOfVidOraAndThen(const ui::ListPaging::Ticket& ticket, PageLoaded completion);
    void viewWillDisappear(bool animated) override;
    const char* typeName() const override { return "ZPEliteArticleVC"; }

protected:
    unsigned insertedRowsMask(long section) const override;
    std::shared_ptr<ui::TableViewCell> insertedRowCell(ui::TableView& tableView, const ui::IndexPath& indexPath,
                                                       int kind) override;
    double insertedRowHeight(int kind) const override;
    void insertedRowSelected(int kind, long section) override;
    void registerInsertedRows(ui::TableView& tableView) override;
    bool isRecommended(long section) const override;

private:
    std::shared_ptr<ZPEliteArticleVC> self();
    // The pull-down's steps after page 0; `pull` is its ticket, whose list they belong to.
    void loadSecondPage(const ui::ListPaging::Ticket& pull);
    void loadTopics(const ui::ListPaging::Ticket& pull);
    void loadCartoons(const ui::ListPaging::Ticket& pull);
    void endPullDown();
    // Appends the posts that are not on the recommended page.
    void appendFiltered(const std::vector<std::shared_ptr<Result>>& posts);
    static std::set<long> topicPositionsFor(size_t topics);
    static std::set<long> cartoonPositionsFor(size_t groups);

    std::optional<std::set<long>> insertPositions_;
    std::optional<std::set<long>> insertCartoonPositions_;
};
