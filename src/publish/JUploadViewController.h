#pragma once
#include <any>
#include <memory>
#include <string>

#include "model/ZPMarkUploadReturn.h"
#include "platform/gfx/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

namespace ui {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
}  // namespace ui

// The one cell of the first-generation publish form: the comic, the description input
// (starting with "说点什么"), the topic line ("#<title>", hidden without a title) and the
// save-to-album switch.
class JUploadCell : public ui::TableViewCell, public ui::TextViewDelegate {
public:
    static constexpr const char* kReuseIdentifier = "JUploadCell";
    static constexpr const char* kPlaceholder = "说点什么";

    JUploadCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    ~JUploadCell() override;

    // The picture; also makes the cell the input's delegate.
    void setImage(const gfx::Image& image);
    void setShouldSaveToLocal(bool on);
    void setTopicTitle(const std::string& title);
    // "" while the input still reads "说点什么", else the text exactly as typed.
    std::string userInputs() const;
    void dismissKeyboard();
    bool textViewShouldBeginEditing(ui::TextView& textView) override;

    const gfx::Image& image() const { return image_; }
    bool shouldSaveToLocal() const { return shouldSaveToLocal_; }
    const std::string& topicTitle() const { return topicTitle_; }
    bool firstInput() const { return firstInput_; }
    const std::shared_ptr<ui::ImageView>& mImageView() const { return mImageView_; }
    const std::shared_ptr<ui::TextView>& mTextView() const { return mTextView_; }
    const std::shared_ptr<ui::Button>& saveToLocalBtn() const { return saveToLocalBtn_; }
    const std::shared_ptr<ui::Label>& mTitleLabel() const { return mTitleLabel_; }

    void layoutSubviews() override;
    const char* typeName() const override { return "JUploadCell"; }

private:
    gfx::Image image_;
    bool shouldSaveToLocal_ = false;
    std::string topicTitle_;
    bool firstInput_ = false;
    std::shared_ptr<ui::ImageView> mImageView_;
    std::shared_ptr<ui::TextView> mTextView_;
    std::shared_ptr<ui::Button> saveToLocalBtn_;
    std::shared_ptr<ui::Label> saveToLocalLabel_;
    std::shared_ptr<ui::Label> mTitleLabel_;
};

// The first-generation publish form ("cameraTool" / "JUploadViewController"; named input
// "image", a gfx::Image): one row with the comic, a description, the topic kept under
// "udTopicTitle" / "udTopicTheme" and a save-to-album switch (on at load; the album copy is
// made beside the upload, whatever its outcome). "发表" uploads through "post_singlepic2" with
// the topic's title as the post's title; a second tap while it runs does nothing. Closing the
// success alert leaves the flow: back to the topic screens (index 2) after a topic bridge,
// else to the stack's root.
class JUploadViewController : public ui::ViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public ui::AlertViewDelegate,
                              public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "cameraTool";
    static constexpr const char* kIdentifier = "JUploadViewController";
    static constexpr long kSuccessTag = 1;
    static constexpr double kRowHeight = 150;

    JUploadViewController();
    ~JUploadViewController() override;

    void setImage(const gfx::Image& image) { image_ = image; }
    const gfx::Image& image() const { return image_; }
    bool setValueForKey(const std::string& key, const std::any& value) override;

    // ---- actions
    void uploadBtnPressed();
    void saveToLocalBtnPressed();
    void backBtnPressed();
    void clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

    // ---- table
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // ---- state
    bool shouldSaveToLocal() const { return shouldSaveToLocal_; }
    bool isUploading() const { return isUploading_; }
    const std::shared_ptr<ZPMarkUploadReturn>& glMarkUploadReturn() const { return glMarkUploadReturn_; }
    const std::shared_ptr<JUploadCell>& uploadCell() const { return uploadCell_; }
    const std::shared_ptr<ui::TableView>& mTableView() const { return mTableView_; }
    const std::shared_ptr<ui::Button>& myUploadBtn() const { return myUploadBtn_; }

    const char* typeName() const override { return "JUploadViewController"; }

private:
    std::shared_ptr<JUploadViewController> self();
    void published(const std::shared_ptr<ZPMarkUploadReturn>& record);
    void uploadFailed(const std::string& message);

    gfx::Image image_;
    std::shared_ptr<ui::Button> myUploadBtn_;
    std::shared_ptr<ZPMarkUploadReturn> glMarkUploadReturn_;
    std::shared_ptr<ui::TableView> mTableView_;
    std::shared_ptr<JUploadCell> uploadCell_;
    bool shouldSaveToLocal_ = true;
    std::shared_ptr<ui::ActivityIndicatorView> indicator_;
    bool isUploading_ = false;
};
