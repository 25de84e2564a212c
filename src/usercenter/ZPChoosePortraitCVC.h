#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/ui/CollectionViewController.h"
#include "usercenter/ZPChoosePortraitProtocol.h"

// The default-avatar chooser ("Main" / "ZPChoosePortraitCVC", title "头像选择"): a grid of the
// 30 packaged avatars "avatar_1.jpg" ... "avatar_30.jpg". A tap pops the chooser and tells
// `myDelegate` the picture's 1-based number; leaving by the back button tells nothing.
class ZPChoosePortraitCVC : public ui::CollectionViewController {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "ZPChoosePortraitCVC";
    static constexpr int kPortraitCount = 30;

    ZPChoosePortraitCVC();
    ~ZPChoosePortraitCVC() override;

    // Not retained: the screen that wants the choice.
    std::shared_ptr<ZPChoosePortraitProtocol> myDelegate() const { return myDelegate_.lock(); }
    void setMyDelegate(std::weak_ptr<ZPChoosePortraitProtocol> delegate) { myDelegate_ = std::move(delegate); }
    // 0-based position of the item that carries the check mark.
    int64_t currentPortraitNum = 0;
    // The position tapped last.
    int64_t currentPortraitNumber = -1;
    // The pictures' files in order, filled at the first appearance.
    const std::vector<std::string>& imgStrArr() const { return imgStrArr_; }
    bool loadFlag() const { return loadFlag_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    long numberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

    const char* typeName() const override { return "ZPChoosePortraitCVC"; }

private:
    void listReady(std::vector<std::string> files);
    gfx::Image pictureAt(size_t index);

    std::weak_ptr<ZPChoosePortraitProtocol> myDelegate_;
    std::vector<std::string> imgStrArr_;
    std::vector<gfx::Image> pictures_;
    bool loadFlag_ = false;
};
