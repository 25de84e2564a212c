#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ListPaging.h"
#include "platform/ui/ViewController.h"

namespace ui {
class ImageView;
class Label;
class RefreshHeader;
class RefreshBackFooter;
}  // namespace ui

// One tile of the entries grid (reuse id "EndTotalWorksCell"): the cover, the star count, the
// picture count and, for an awarded entry, the award mark.
class EndWorksTotalCollectionViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kInterfaceFile = "EndWorksTotalCollectionViewCell";
    static constexpr const char* kReuseIdentifier = "EndTotalWorksCell";

    explicit EndWorksTotalCollectionViewCell(const gfx::Rect& frame = {});
    ~EndWorksTotalCollectionViewCell() override;

    std::shared_ptr<ui::ImageView> cellBackImage;
    std::shared_ptr<ui::Label> starNumLabel;
    std::shared_ptr<ui::Label> fileNumLabel;
    std::shared_ptr<ui::ImageView> rewardImage;

    // The mark is hidden for 0 and shown for anything else.
    void setCellInfoWithStarNum(const std::string& starNum, const std::string& fileNum, const std::string& imageUrl,
                                int64_t reward);
    void layoutSubviews() override;
    const char* typeName() const override { return "EndWorksTotalCollectionViewCell"; }

private:
    std::shared_ptr<ui::View> strip_;
    std::shared_ptr<ui::ImageView> starIcon_;
};

// The entries of one activity as square tiles, three to a row, paged from "list_hd_article"
// (newest or hottest), one page on its way at a time (a pull-down supersedes what was loading; an
// empty or failed page is asked again). A child page of the activity's entries screen: the host calls
// updataHot(hot, work_status), sets Activity_id, then adds it. A tile opens the review pager:
// a finished activity ("2") with every loaded entry from the tapped one, a running one ("1")
// with the tapped entry alone.
class EndWorksTotalVC : public ui::ViewController,
                        public ui::CollectionViewDataSource,
                        public ui::CollectionViewDelegateFlowLayout,
                        public ui::KeyValueCoding {
public:
    static constexpr const char* kInterfaceFile = "EndWorksTotalVC";

    EndWorksTotalVC();
    ~EndWorksTotalVC() override;

    std::shared_ptr<ui::CollectionView> endTotalCollectionView;
    std::unique_ptr<nlohmann::json> arrayListArticles;
    std::string Activity_id;
    std::string hot;
    std::string work_status;
    std::unique_ptr<nlohmann::json> worksListArr;  // the entries as received

    void updataHot(const std::string& hotValue, const std::string& workStatus);
    // Inputs "Activity_id", "hot", "work_status": texts or integers.
    bool setValueForKey(const std::string& key, const std::any& value) override;
    // The page the next pull-up asks for.
    int64_t page() const { return paging_.page(); }
    const std::shared_ptr<ui::RefreshHeader>& header() const { return header_; }
    const std::shared_ptr<ui::RefreshBackFooter>& footer() const { return footer_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    long numberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    gfx::Size sizeForItemAtIndexPath(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                                     const ui::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

    void headerRereshing();
    void footerRereshing();

    const char* typeName() const override { return "EndWorksTotalVC"; }

private:
    void load(const ui::ListPaging::Ticket& ticket);

    ui::ListPaging paging_;
    std::shared_ptr<ui::RefreshHeader> header_;
    std::shared_ptr<ui::RefreshBackFooter> footer_;
};
