#pragma once
#include <memory>
#include <string>
#include <vector>

#include "model/HuaTiShouYeCellData.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

using HuaTiTopicList = std::vector<std::shared_ptr<HuaTiShouYeCellData>>;

// The topic row of the topic home, the search, its history and results, and the chooser
// (interface file and reuse id "HuaTiShouYeTableViewCell"): picture, name, post count, the
// administrator badge and the crown.
class HuaTiShouYeTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kInterfaceFile = "HuaTiShouYeTableViewCell";
    static constexpr double kHeight = 80;

    explicit HuaTiShouYeTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                      const std::string& reuseIdentifier = kInterfaceFile);

    std::shared_ptr<ui::ImageView> imgAthor;
    std::shared_ptr<ui::Label> labName;
    std::shared_ptr<ui::Label> labCount;
    std::shared_ptr<ui::Button> adminBtn;
    std::shared_ptr<ui::ImageView> adminImageView;

    // Shows `topic`; `administered` gives the badge "管理中" and the crown.
    void fill(const HuaTiShouYeCellData& topic, bool administered);

    void layoutSubviews() override;
    const char* typeName() const override { return "HuaTiShouYeTableViewCell"; }
};

class HuaTiShouYeTopLabelsTableViewCellDelegate {
public:
    virtual ~HuaTiShouYeTopLabelsTableViewCellDelegate() = default;
    virtual void topLabelItemClicked(const std::shared_ptr<HuaTiShouYeCellData>& topic) = 0;
};

// One pinned topic of the strip: its picture over its name.
class HuaTiShouYeTopLabelsCollectionViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "popLabelBannerCollectionCellId";

    explicit HuaTiShouYeTopLabelsCollectionViewCell(const gfx::Rect& frame);

    const std::shared_ptr<ui::ImageView>& cellImage();
    const std::shared_ptr<ui::Label>& cellLabel();
    void setFrame(const gfx::Rect& frame) override;
    const char* typeName() const override { return "HuaTiShouYeTopLabelsCollectionViewCell"; }

private:
    gfx::Rect createdFrame_;
    std::shared_ptr<ui::ImageView> cellImage_;
    std::shared_ptr<ui::Label> cellLabel_;
};

// The strip of pinned topics, row 0 of the topic home while there are any.
class HuaTiShouYeTopLabelsTableViewCell : public ui::TableViewCell,
                                          public ui::CollectionViewDataSource,
                                          public ui::CollectionViewDelegate {
public:
    static constexpr const char* kReuseIdentifier = "HuaTiShouYeTopLabelsTableViewCell";
    static constexpr double kItemWidth = 121;
    static constexpr double kItemHeight = 155;

    HuaTiShouYeTopLabelsTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::weak_ptr<HuaTiShouYeTopLabelsTableViewCellDelegate> delegate;

    // Copies the list's elements (not the list) and reloads the strip.
    void setPopLabelsForCollectionView(const HuaTiTopicList& labels);
    const HuaTiTopicList& popLabels() const { return popLabels_; }
    const std::shared_ptr<ui::CollectionView>& labelCollectionView();

    long numberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    const char* typeName() const override { return "HuaTiShouYeTopLabelsTableViewCell"; }

private:
    std::shared_ptr<ui::CollectionView> labelCollectionView_;
    HuaTiTopicList popLabels_;
};
