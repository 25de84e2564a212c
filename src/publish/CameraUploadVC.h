#pragma once
#include <any>
#include <memory>
#include <string>

#include "model/HuaTiShouYeCellData.h"
#include "model/ZPMarkUploadReturn.h"
#include "platform/base/NotificationCenter.h"
#include "platform/gfx/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "publish/CameraDescriptionTextView.h"

// The single-picture publish form, last screen of the camera flow ("Main" / "CameraUploadVC";
// named inputs "toUploadImage" (gfx::Image) and "huaTiData"). It shows the merged comic, takes
// a description and a topic, and publishes the comic as a post or, with "仅保存至本地", only
// saves it to the album and tells the service. A finished publication or save closes the
// whole presented flow.
class CameraUploadVC : public ui::ViewController,
                       public ui::AlertViewDelegate,
                       public SearchHuaTiFromShareViewControllerDelete,
                       public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "CameraUploadVC";
    // Alert tags: a publication, a missing topic, a save.
    static constexpr long kPublishedTag = 1;
    static constexpr long kNoTopicTag = 4;
    static constexpr long kSavedTag = 101;

    CameraUploadVC();
    ~CameraUploadVC() override;

    void setToUploadImage(const gfx::Image& image) { toUploadImage = image; }
    void setHuaTiData(std::shared_ptr<HuaTiShouYeCellData> topic) { huaTiData = std::move(topic); }

    gfx::Image toUploadImage;
    std::shared_ptr<HuaTiShouYeCellData> huaTiData;
    std::shared_ptr<ZPMarkUploadReturn> glMarkUploadReturn;
    bool isSaveToLocalFlag = false;
    double middleViewHeight = 0;
    gfx::Rect middleViewFrame;

    std::shared_ptr<ui::Button> topicBtn;
    std::shared_ptr<ui::ImageView> topicView;
    std::shared_ptr<ui::Button> nextBtn;
    std::shared_ptr<ui::ScrollView> middleView;
    std::shared_ptr<CameraDescriptionTextView> descriptionTextView;

    // Actions.
    void finish();
    void uploadEvent();
    void selectCameraTopic();
    void changeSavePictureToLocal();
    void keyboardChange(const base::Notification& notification);

    void selectTheme(const std::shared_ptr<HuaTiShouYeCellData>& topic) override;
    void clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;
    bool setValueForKey(const std::string& key, const std::any& value) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didReceiveMemoryWarning() override;
    bool prefersStatusBarHidden() const override { return true; }
    const char* typeName() const override { return "CameraUploadVC"; }

private:
    void saveToAlbum();
    void saveArticleRecord();
    void published(const std::shared_ptr<ZPMarkUploadReturn>& record);
    // Closes the presented camera flow; `clearContext`: then forgets the theme context.
    void closeFlow(bool clearContext);

    base::ObserverToken keyboardShow_;
    base::ObserverToken keyboardHide_;
};
