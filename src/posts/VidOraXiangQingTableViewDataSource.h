#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "posts/CommentRecords.h"

#include "platform/ui/TableView.h"

class VidOraXiangQingHost;
class VidOraXiangQingTableViewCell;
struct VidOraXiangQingCellData;
struct VidoraAndShareData;

// The sections of the post detail: the post, then (order 0) the featured reply, the hot and the
// latest comments, or (order 1) one list of comments; later pages lengthen the last list.
// Comments are parsed and folded once, when a reply is read.
class VidOraXiangQingTableViewDataSource : public ui::TableViewDataSource {
public:
    // Which list a section shows.
    enum class Section { Article, ShenHuiFu, ReDian, Nomal, List };
    static constexpr double kInvisibleHeight = 0.01;

    VidOraXiangQingTableViewDataSource();
    ~VidOraXiangQingTableViewDataSource() override;

    std::vector<std::shared_ptr<VidoraAndShareData>> arrayArticle;
    std::vector<std::shared_ptr<VidOraXiangQingCellData>> arrayShenHuiFu;
    std::vector<std::shared_ptr<VidOraXiangQingCellData>> arrayReDian;
    std::vector<std::shared_ptr<VidOraXiangQingCellData>> arrayNomal;
    std::vector<std::shared_ptr<VidOraXiangQingCellData>> arrayList;
    std::vector<Section> array0;
    std::vector<Section> array1;
    std::string strCountComment;

    int64_t iACS() const { return iACS_; }
    void setIACS(int64_t order) { iACS_ = order; }
    void setPParentVC(std::weak_ptr<VidOraXiangQingHost> host) { pParentVC_ = std::move(host); }
    std::shared_ptr<VidOraXiangQingHost> pParentVC() const { return pParentVC_.lock(); }

    // A first page (its records made on the worker that read the reply, see
    // posts::postDetailPage): every list and section again.
    void updateDataSoureBegin(posts::PostDetailPage page);
    // A later page: its comments appended to the last list.
    void updateDataSoureAgain(posts::PostDetailPage page);

    // The comment record of a row; nullptr for the post row and rows that do not exist.
    std::shared_ptr<VidOraXiangQingCellData> getData(const ui::IndexPath& indexPath) const;
    const std::vector<Section>& currentSections() const { return iACS_ != 0 ? array1 : array0; }

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;

    // What the screen applies: row heights, header and footer heights and header views.
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath);
    double heightForHeaderInSection(ui::TableView& tableView, long section);
    double heightForFooterInSection(ui::TableView& tableView, long section);
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, long section);

private:
    void processShenHuiFu(std::shared_ptr<VidOraXiangQingCellData> featured);
    void processNornal(std::vector<std::shared_ptr<VidOraXiangQingCellData>> latest);
    bool isFeaturedOrHot(int64_t commentId) const;
    const std::vector<std::shared_ptr<VidOraXiangQingCellData>>* listOf(Section section) const;
    size_t sectionLength(Section section) const;

    int64_t iACS_ = 0;
    std::weak_ptr<VidOraXiangQingHost> pParentVC_;
    std::shared_ptr<VidOraXiangQingTableViewCell> measuringRow_;
};
