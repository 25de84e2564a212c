#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/HuaTiShouYeCellData.h"
#include "platform/gfx/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

// The picture grid row of the publish form; the form fills it.
class SharePictureCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    const char* typeName() const override { return "SharePictureCell"; }
};

// The text row of the publish form; the form puts its text view in it.
class DescribeCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    std::shared_ptr<ui::View> desTextFeild;  // set and read by nobody
    const char* typeName() const override { return "DescribeCell"; }
};

// The publish form of a multi-picture or text-only post ("Main" / "ShareUploadVC"; named
// inputs "isOnlyText", "imageList" (list of gfx::Image), "huaTiData", "ActivityName"). Made
// with a plain initialiser and presented in a plain navigation controller, or pushed at the
// end of the multi-picture flow. It shows the pictures as a grid (a tap opens them full
// screen), takes the text and a topic, offers the watermark toggle for picture posts, and
// publishes through ShareUtil::manyPictureUpload; "发表成功" closes the presented flow.
class ShareUploadVC : public ui::ViewController,
                      public ui::TableViewDataSource,
                      public ui::TableViewDelegate,
                      public ui::TextViewDelegate,
                      public ui::AlertViewDelegate,
                      public SearchHuaTiFromShareViewControllerDelete,
                      public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "ShareUploadVC";
    // Alert tags: published, failed, no content, no topic.
    static constexpr long kPublishedTag = 1;
    static constexpr long kFailedTag = 2;
    static constexpr long kNoContentTag = 3;
    static constexpr long kNoTopicTag = 4;
    // The topic id of a post that joins an activity without a topic.
    static constexpr long kActivityTopicTag = 111;
    static constexpr long kPictureTagBase = 1000;
    static constexpr long kWatermarkIconTag = 1000;

    ShareUploadVC();
    ~ShareUploadVC() override;

    // Set by the opener before the screen loads.
    bool isOnlyText = false;
    std::vector<gfx::Image> imageList;
    // Set by the multi-picture editor: per picture of imageList, the JPEG of its merge (what
    // goes up; imageList then holds a picture of it the width of the screen), or nothing when
    // the picture itself goes. Absent entries: the pictures themselves.
    std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> imageJpegs;
    std::shared_ptr<HuaTiShouYeCellData> huaTiData;
    std::optional<std::string> ActivityName;
    std::optional<std::string> theme_title;  // not read by the form
    int64_t theme_id = 0;                    // not read by the form

    // Kept by the form.
    int64_t hd_id = 0;
    bool isSaveWaterImage = true;
    int64_t article_id = 0;
    std::shared_ptr<ui::Button> closeBtn;
    std::shared_ptr<ui::Button> uploadBtn;
    std::shared_ptr<ui::ImageView> topicView;
    std::shared_ptr<ui::Button> topicBtn;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::TextView> desTextView;
    std::shared_ptr<ui::Label> placeholderLabel;
    std::shared_ptr<ui::View> waterView;

    // The picture grid's height for n pictures on a screen `width` wide.
    static double pictureGridHeight(size_t n, double width);

    // Actions.
    void closeCurrentVC();
    void uploadContents();
    void selectTopic();
    void changeSaveWaterImage();
    void showLocalAllScreen(long tag);

    void selectTheme(const std::shared_ptr<HuaTiShouYeCellData>& topic) override;
    void clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;
    bool setValueForKey(const std::string& key, const std::any& value) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    const char* typeName() const override { return "ShareUploadVC"; }

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void textViewDidBeginEditing(ui::TextView& textView) override;
    void textViewDidEndEditing(ui::TextView& textView) override;
    void textViewDidChange(ui::TextView& textView) override;
    bool shouldChangeTextInRange(ui::TextView& textView, gfx::TextRange range, const std::string& replacement) override;

private:
    bool isTextRow(const ui::IndexPath& indexPath) const;
    void fillPictures(ui::TableViewCell& cell);
    void fillText(ui::TableViewCell& cell);
    void updatePlaceholder();
};
