#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ext/AssetPictureSlot.h"
#include "platform/gfx/Geometry.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/View.h"

// The album-title button of the top bar: the album's name in bold with a small arrow to its
// right, kept centred on one point whatever the name's width. The arrow turns while the
// album list is open.
class SelectLibraryGroupView : public ui::View {
public:
    static constexpr double kOpenAngle = 3.1590458;  // 181°, just over half a turn
    static constexpr double kArrowDuration = 0.3;

    static std::shared_ptr<SelectLibraryGroupView> initWithCenter(gfx::Point center, double viewHeight);
    SelectLibraryGroupView() = default;

    void setGroupName(const std::string& name);
    void beginOpenLibraryAnimation();
    void beginCloseLibraryAnimation();

    const gfx::Point& viewCenter() const { return viewCenter_; }
    double viewHeight() const { return viewHeight_; }
    double labelWidth() const { return labelWidth_; }
    double imageWidth() const { return imageWidth_; }
    const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<ui::ImageView>& flagView() const { return flagView_; }
    const char* typeName() const override { return "SelectLibraryGroupView"; }

private:
    gfx::Point viewCenter_;
    double viewHeight_ = 0;
    double labelWidth_ = 10;
    double imageWidth_ = 0;
    std::shared_ptr<ui::Label> nameLabel_;
    std::shared_ptr<ui::ImageView> flagView_;
};

// What the album list tells its host.
class CameraLibraryDelegate {
public:
    virtual ~CameraLibraryDelegate() = default;
    virtual void groupDidSelectedIndex(long index, const media::AssetsGroupPtr& assetsGroup) = 0;
};

// One row of the album list: poster, name, number of pictures, a hairline below.
class LibraryGroupCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "groupCellId";
    static constexpr double kHeight = 48;

    LibraryGroupCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    const std::shared_ptr<ui::ImageView>& groupPostImage() const { return groupPostImage_; }
    const std::shared_ptr<ui::Label>& groupName() const { return groupName_; }
    const std::shared_ptr<ui::Label>& groupAssetsNum() const { return groupAssetsNum_; }
    // The album's newest photo, decoded on a worker (empty until it comes).
    void showPoster(const media::AssetsGroupPtr& group);
    const char* typeName() const override { return "LibraryGroupCell"; }

private:
    ext::AssetPictureSlot posterSlot_;
    std::shared_ptr<ui::ImageView> groupPostImage_;
    std::shared_ptr<ui::Label> groupName_;
    std::shared_ptr<ui::Label> groupAssetsNum_;
};

// The album list that slides over the library: one row per album, in the host's order. A
// tap reports the row and album; the host closes the list.
class CameraLibraryGroupsVC : public ui::TableViewController {
public:
    static std::shared_ptr<CameraLibraryGroupsVC> initWithFrame(const gfx::Rect& frame,
                                                               std::vector<media::AssetsGroupPtr> libraryArray);

    void viewDidLoad() override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void setDelegate(std::weak_ptr<CameraLibraryDelegate> delegate) { delegate_ = std::move(delegate); }
    const gfx::Rect& viewFrame() const { return viewFrame_; }
    const std::vector<media::AssetsGroupPtr>& listGroup() const { return listGroup_; }
    const char* typeName() const override { return "CameraLibraryGroupsVC"; }

private:
    gfx::Rect viewFrame_;
    std::weak_ptr<CameraLibraryDelegate> delegate_;
    std::vector<media::AssetsGroupPtr> listGroup_;
};
