#pragma once
#include <array>
#include <memory>
#include <string>

#include "platform/gfx/Image.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/ViewController.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// What the first-generation editor hears from its frame picker.
class JRahmenVCProtocol {
public:
    virtual ~JRahmenVCProtocol() = default;
    // A frame picture's name, or "0" for no frame.
    virtual void changeRahmenInEditView(const std::string& rahmenName) = 0;
    // The picker asks to be closed.
    virtual void removeRahmenView() = 0;
};

// The frame strip's layout: 80 × 80 items side by side, no insets, no header, laid out again
// on every bounds change.
class ZPRahmenLayout : public ui::CollectionViewFlowLayout {
public:
    ZPRahmenLayout();
    bool shouldInvalidateLayoutForBoundsChange(const gfx::Rect& newBounds) const override;
};

// A cell of the frame strip: the icon, fitted.
class ZPRahmenCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "RahmenCell";
    explicit ZPRahmenCell(const gfx::Rect& frame = {});
    // The bundle picture of that name.
    void setMyImage(const std::string& name);
    const std::shared_ptr<ui::ImageView>& myRahmenIV() const { return myRahmenIV_; }
    std::string rahmenURL;
    void layoutSubviews() override;
    const char* typeName() const override { return "ZPRahmenCell"; }

private:
    std::shared_ptr<ui::ImageView> myRahmenIV_;
};

// The first-generation editor's frame picker ("cameraTool" / "sbRahmenVC"): a tap area over
// the picture that closes it, a title bar and a strip of 13 cells: the picture itself (no
// frame) and the twelve frames. It stays open for further choices.
class JRahmenVC : public ui::ViewController, public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
public:
    static constexpr const char* kStoryboard = "cameraTool";
    static constexpr const char* kIdentifier = "sbRahmenVC";
    static constexpr double kTitleHeight = 36;
    static constexpr double kStripHeight = 96;

    JRahmenVC();
    ~JRahmenVC() override;

    static const std::array<const char*, 12>& rahmenImgArr();
    static const std::array<const char*, 12>& rahmenIconArr();

    void setMyDelegate(std::weak_ptr<JRahmenVCProtocol> delegate) { myDelegate_ = std::move(delegate); }
    std::shared_ptr<JRahmenVCProtocol> myDelegate() const { return myDelegate_.lock(); }
    void setDefaultImage(const gfx::Image& image) { defaultImage_ = image; }
    const gfx::Image& defaultImage() const { return defaultImage_; }

    void loadView() override;
    void viewDidLoad() override;
    void clickScreenToClose();

    long numberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

    const std::shared_ptr<ui::View>& myBottomView() const { return myBottomView_; }
    const std::shared_ptr<ui::CollectionView>& myBottomChooseCV() const { return myBottomChooseCV_; }
    const std::shared_ptr<ui::View>& myTapCancelView() const { return myTapCancelView_; }
    const std::shared_ptr<ui::View>& myRahmenTitleView() const { return myRahmenTitleView_; }

    const char* typeName() const override { return "JRahmenVC"; }

private:
    std::weak_ptr<JRahmenVCProtocol> myDelegate_;
    gfx::Image defaultImage_;
    std::shared_ptr<ui::View> myBottomView_;
    std::shared_ptr<ui::CollectionView> myBottomChooseCV_;
    std::shared_ptr<ui::View> myTapCancelView_;
    std::shared_ptr<ui::View> myRahmenTitleView_;
};
