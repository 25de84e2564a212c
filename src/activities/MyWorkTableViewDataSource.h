#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "activities/EntryRecords.h"
#include "platform/ui/TableView.h"

class MyWorkTableViewHost;
struct VidOraXiangQingCellData;
struct WorkDetailData;

// The table data source of the screens that show contest entries one at a time (the review
// pager, own entries): one "show_hd_article_detail" reply becomes the entry record and the
// comment sections; later pages add latest comments; the rows are made and wired to the host.
// One object serves every page table of its screen and holds the entry of the last first page.
class MyWorkTableViewDataSource : public ui::TableViewDataSource {
public:
    using CommentList = std::vector<std::shared_ptr<VidOraXiangQingCellData>>;
    // The lists a section can show, in the order the full layout stacks them.
    enum class Section { Article, ShenHuiFu, ReDian, Nomal, List };
    // The record behind a row: the entry at section 0 row 0, else a comment.
    struct Record {
        std::shared_ptr<WorkDetailData> work;
        std::shared_ptr<VidOraXiangQingCellData> comment;
    };

    MyWorkTableViewDataSource();
    ~MyWorkTableViewDataSource() override;

    bool ingComment = false;
    bool stopStar = false;
    std::vector<std::shared_ptr<WorkDetailData>> arrayArticle;
    CommentList arrayShenHuiFu;  // featured comments; no reply fills it
    CommentList arrayReDian;     // hot comments
    CommentList arrayNomal;      // latest comments not among the featured or hot ones
    CommentList arrayList;       // latest comments, all of them
    std::vector<Section> array0;  // sections of the full layout (iACS 0)
    std::vector<Section> array1;  // sections of the latest-only layout
    int64_t iACS = 0;
    std::string strCountComment;
    std::optional<std::string> comeFrom;
    int64_t work_status = 0;

    void setPParentVC(const std::shared_ptr<MyWorkTableViewHost>& host) { pParentVC_ = host; }
    std::shared_ptr<MyWorkTableViewHost> pParentVC() const { return pParentVC_.lock(); }
    void setIACS(int64_t order) { iACS = order; }
    void setWork_status(int64_t status) { work_status = status; }
    void setStopStar(bool on) { stopStar = on; }
    void setComeFrom(std::optional<std::string> from) { comeFrom = std::move(from); }

    // A first page's rows (made on the worker that read its reply): everything is built anew.
    void updateDataSoureBegin(const activities::EntryRows& rows);
    // A further page's comment rows: its latest comments are added.
    void updateDataSoureAgain(posts::CommentRows rows);
    Record getData(const ui::IndexPath& indexPath) const;
    // The sections of the layout in use.
    const std::vector<Section>& sections() const { return iACS == 0 ? array0 : array1; }
    // The score the entry row shows for `work` (see the rule in the .cpp).
    int32_t scoreFor(const WorkDetailData& work) const;

    // The latest comments that are not among the featured or hot ones, added to arrayNomal.
    void processNornal(const CommentList& comments);

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;

private:
    size_t sectionSize(Section section) const;
    void buildSections();
    std::weak_ptr<MyWorkTableViewHost> pParentVC_;
};
