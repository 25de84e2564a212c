#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

struct ThemeCheckInData;
struct ThemeDetailNewData;
class ExpressionDataBaseHelper;
namespace ext {
class GradientProgressView;
}
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// The receiver of the header's four taps (the theme page).
class ThemeDetailHeaderViewEventDelegate {
public:
    virtual ~ThemeDetailHeaderViewEventDelegate() = default;
    virtual void joinThemeBtnEvent(ui::Button& sender) = 0;
    virtual void downloadExpBtnEvent(ui::Button& sender) = 0;
    virtual void showRewardEvent(ui::Button& sender, int64_t rewardId) = 0;
    virtual void showUserCenterEvent(int64_t userId) = 0;
};

// The theme page's table header, built once from the theme record: the signed-in user's
// check-in part (activity themes only), the square feature picture, the strip with the number
// of participants and the join and sticker buttons, and the description, in one white card.
class ThemeDetailHeaderView : public ui::View {
public:
    static std::shared_ptr<ThemeDetailHeaderView> initWithThemeData(const std::shared_ptr<ThemeDetailNewData>& data);
    ThemeDetailHeaderView();
    ~ThemeDetailHeaderView() override;

    // Shows a new check-in progress (only when the user part exists).
    void setUserCheckInData(const std::shared_ptr<ThemeCheckInData>& checkIn);
    // Re-derives whether the theme's sticker package is stored, from the service's sticker list
    // and the shop sticker database.
    void checkExpDownloaded();

    // The status sentence for a theme kind and a check-in record; empty for any other pairing.
    static std::string themeStatusText(int64_t actType, const ThemeCheckInData& checkIn);
    // "当前打卡进度：%@/%@".
    static std::string progressText(int64_t userTimes, int64_t needTimes);
    // The package counts as stored when every listed sticker id is among the stored ones; with
    // nothing stored the current value stands.
    static bool downloadedFromLists(const std::vector<int64_t>& listed, const std::vector<int64_t>& stored, bool current);

    void setDelegate(const std::shared_ptr<ThemeDetailHeaderViewEventDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<ThemeDetailHeaderViewEventDelegate> delegate() const { return delegate_.lock(); }

    float userViewHeight = 0;
    bool alreadyDownloaded = false;
    std::shared_ptr<ui::View> backView;
    std::shared_ptr<ui::View> currentUserView;
    std::shared_ptr<ui::ImageView> themeFeatureImage;
    std::shared_ptr<ui::View> buttonView;
    std::shared_ptr<ui::View> descView;
    std::shared_ptr<ui::Label> progressLabel;
    std::shared_ptr<ext::GradientProgressView> progressView;
    std::shared_ptr<ui::Button> downloadExpBtn;
    std::shared_ptr<ui::Button> joinBtn;
    std::shared_ptr<ui::Button> rewardBtn;
    std::shared_ptr<ui::ImageView> avatarView;
    std::shared_ptr<ui::Label> nickLabel;
    std::shared_ptr<ui::ImageView> genderIcon;
    std::shared_ptr<ui::Label> joinedLabel;
    std::shared_ptr<ui::Label> descLabel;
    std::shared_ptr<ui::Label> themeJoinStatusLabel;
    std::shared_ptr<ThemeDetailNewData> themeDetailData;
    std::shared_ptr<ThemeCheckInData> checkInData;
    int64_t currentUserId = 0;
    std::shared_ptr<ExpressionDataBaseHelper> expDBHelper;

    const char* typeName() const override { return "ThemeDetailHeaderView"; }

private:
    void build(const std::shared_ptr<ThemeDetailNewData>& data);
    void buildUserView(double W);
    void setThemeStatus();
    void showExpButtonPicture();
    std::shared_ptr<ThemeDetailHeaderView> self();

    std::weak_ptr<ThemeDetailHeaderViewEventDelegate> delegate_;
};
