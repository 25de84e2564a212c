#pragma once
#include <memory>
#include <vector>

#include "account/AccountRules.h"
#include "platform/media/ImagePicker.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
}

// The screen of the platform's image picker as the account pages present it: the photo
// library's pictures, newest first, or a shutter button for the camera, with "取消". A choice
// goes through media::ImagePicker (editing allowed gives the centred square) to the picker's
// delegate, which dismisses this screen; "取消" tells the delegate and closes the screen. A
// pick still being read or prepared when "取消" is tapped or the screen is dismissed (by anyone)
// reaches nobody.
class ImagePickerScreen : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    ImagePickerScreen(media::ImagePickerSourceType source, std::weak_ptr<media::ImagePickerDelegate> delegate);
    ~ImagePickerScreen() override;

    // The data side, for the delegate to recognise and for tests to choose a picture.
    const std::shared_ptr<media::ImagePicker>& picker() const { return picker_; }
    // Presented in a navigation stack of its own over `presenter`.
    static std::shared_ptr<ImagePickerScreen> present(ui::ViewController& presenter, media::ImagePickerSourceType source,
                                                      std::weak_ptr<media::ImagePickerDelegate> delegate);
    // The same for an avatar: the pick's avatar JPEG is made on the picker's worker
    // (AccountRules::avatarOfPick with `encode`), never on the main thread.
    static std::shared_ptr<ImagePickerScreen> presentForAvatar(ui::ViewController& presenter,
                                                               media::ImagePickerSourceType source,
                                                               std::weak_ptr<media::ImagePickerDelegate> delegate,
                                                               AccountRules::AvatarEncoding encode = {});

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void cancel();

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    const char* typeName() const override { return "ImagePickerScreen"; }

private:
    void loadLibrary();

    std::shared_ptr<media::ImagePicker> picker_;
    std::shared_ptr<ui::TableView> table_;
    std::shared_ptr<ui::Button> shutter_;
    std::vector<media::AssetPtr> assets_;
    std::shared_ptr<media::AssetsLibrary> library_;
};
