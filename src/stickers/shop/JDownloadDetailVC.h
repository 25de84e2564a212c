#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/ZPUserMarkState.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ViewController.h"
#include "service/JNetworkManager.h"
#include "stickers/store/JExpressionPackage.h"

namespace ext {
class GradientProgressView;
}
class JCollectionDetailHeaderView;

// One zip sticker package before or after download: its main picture, name, description,
// the user's check-in progress for the activity that awards it with a state sentence, one
// button (download, update, or on to the topic's join screen), and every sticker as a
// preview. Made from "cameraTool"/"JDownloadDetailVC"; openers set the inputs first (openers
// of other areas by name: "packageID", "inputMarkState", "butTag", "topic_theme_id",
// "topic_title").
class JDownloadDetailVC : public ui::ViewController,
                          public ui::CollectionViewDataSource,
                          public ui::CollectionViewDelegateFlowLayout,
                          public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "cameraTool";
    static constexpr const char* kIdentifier = "JDownloadDetailVC";
    static constexpr const char* kTopicStoryboard = "PasteStoryBoard";
    static constexpr const char* kJoinIdentifier = "sbEnterJoinTopicVC";
    static constexpr const char* kTopicDetailIdentifier = "ZPTopicDetail";

    JDownloadDetailVC();
    ~JDownloadDetailVC() override;

    // ---- inputs
    void setPackageID(int64_t packageID) { packageID_ = packageID; }
    int64_t packageID() const { return packageID_; }
    void setInputMarkState(std::shared_ptr<ZPUserMarkState> state) { inputMarkState_ = std::move(state); }
    const std::shared_ptr<ZPUserMarkState>& inputMarkState() const { return inputMarkState_; }
    void setButTag(int64_t tag) { butTag_ = tag; }
    int64_t butTag() const { return butTag_; }
    void setTopic_theme_id(int64_t id) { topic_theme_id_ = id; }
    void setTopic_title(std::string title) { topic_title_ = std::move(title); }
    bool setValueForKey(const std::string& key, const std::any& value) override;

    // ---- the rules of the header, by the check-in state (no state reads as zeros)
    struct MarkShow {
        std::string sentence;
        bool panelShown = false;
        bool buttonShown = false;
    };
    static MarkShow markShow(const ZPUserMarkState& state);
    // E: what the check-in part adds to the header, with L description lines.
    static double markExtraHeight(const ZPUserMarkState& state, int lines);
    // The button's picture by T (type), K (installed) and U (update needed).
    static const char* buttonPicture(int64_t type, bool installed, bool needsUpdate);
    // The description's lines on one line in the 14-point system font over the screen width,
    // rounded up, at most 2.
    static int descriptionLines(const std::string& description, double screenWidth);
    static double headerHeight(const ZPUserMarkState& state, const std::string& description, double screenWidth);
    // floor((width − 24 − 16) / 5) in single precision.
    static double itemSideForWidth(double width);

    // ---- actions
    void backBtn();
    void backBtnPressed();
    void downloadBtnPressed();

    // ---- state
    const std::shared_ptr<JExpressionPackage>& package() const { return package_; }
    const std::vector<std::shared_ptr<JExpression>>& dataArray() const { return dataArray_; }
    bool isNeedUpdate() const { return isNeedUpdate_; }
    double progressLength() const { return progressLength_; }
    const std::shared_ptr<ui::CollectionView>& mCollectionView() const { return mCollectionView_; }
    std::shared_ptr<JCollectionDetailHeaderView> header() const { return header_.lock(); }
    const std::shared_ptr<ext::GradientProgressView>& myProgress() const { return myProgress_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    long numberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(ui::CollectionView& collectionView,
                                                                                 const std::string& kind,
                                                                                 const ui::IndexPath& indexPath) override;
    gfx::Size referenceSizeForHeaderInSection(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                                              long section) override;

    const char* typeName() const override { return "JDownloadDetailVC"; }

private:
    ZPUserMarkState markState() const;
    bool installed() const;
    void previewsReplied(std::optional<JNetworkManager::PackagePreview> preview);
    void fillHeader(JCollectionDetailHeaderView& header);
    void makeMarkProgress();
    std::shared_ptr<ui::ViewController> makeJoinScreen(bool withPackage);

    int64_t packageID_ = 0;
    std::shared_ptr<ZPUserMarkState> inputMarkState_;
    int64_t butTag_ = 0;
    int64_t topic_theme_id_ = 0;
    std::string topic_title_;

    std::unique_ptr<nlohmann::json> result_;
    std::shared_ptr<JExpressionPackage> package_;
    std::vector<std::shared_ptr<JExpression>> dataArray_;
    bool isNeedUpdate_ = false;
    double progressLength_ = 0;
    bool fillMade_ = false;
    double fillConstant_ = 0;
    bool appeared_ = false;
    std::shared_ptr<ui::Label> mTitleLabel_;
    std::shared_ptr<ui::CollectionView> mCollectionView_;
    std::weak_ptr<JCollectionDetailHeaderView> header_;
    std::shared_ptr<ext::GradientProgressView> myProgress_;
};
