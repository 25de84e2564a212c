#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ViewController.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// One tile of the entries grid: cover, star count, picture count, award mark.
class EndWorksTotalCollectionViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "EndTotalWorksCell";
    static constexpr const char* kInterfaceFile = "EndWorksTotalCollectionViewCell";

    explicit EndWorksTotalCollectionViewCell(const gfx::Rect& frame = {});
    void setCellInfoWithStarNum(const std::string& starNum, const std::string& fileNum, const std::string& imageUrl,
                                int64_t reward);
    void layoutSubviews() override;
    const char* typeName() const override { return "EndWorksTotalCollectionViewCell"; }

    std::shared_ptr<ui::ImageView> cellBackImage;
    std::shared_ptr<ui::Label> starNumLabel;
    std::shared_ptr<ui::Label> fileNumLabel;
    std::shared_ptr<ui::ImageView> rewardImage;
};

// An activity's entries as a grid of W/3 squares, paged from "list_hd_article" (newest or
// hottest first); a tile opens the review pager. A child page of ActivityMainVC.
class EndWorksTotalVC : public ui::ViewController,
                        public ui::CollectionViewDataSource,
                        public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kInterfaceFile = "EndWorksTotalVC";

    EndWorksTotalVC();
    ~EndWorksTotalVC() override;
    const char* typeName() const override { return "EndWorksTotalVC"; }

    void updataHot(const std::string& hotOrder, const std::string& status);
    void setActivity_id(const std::string& id) { Activity_id = id; }

    std::shared_ptr<ui::CollectionView> endTotalCollectionView;
    nlohmann::json arrayListArticles = nlohmann::json::array();
    std::string Activity_id;
    std::string hot;
    std::string work_status;
    nlohmann::json worksListArr = nlohmann::json::array();
    int64_t page = 0;

    void headerRereshing();
    void footerRereshing();

    long numberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    gfx::Size sizeForItemAtIndexPath(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                                     const ui::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    std::shared_ptr<EndWorksTotalVC> self();
    void request(int64_t pageNumber, bool append);
};
