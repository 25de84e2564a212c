#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/ActionMenuPresenter.h"
#include "platform/ui/ViewController.h"
#include "posts/VidOraXiangQingHost.h"

class ThemeDetailCell;
struct ZpUser;
struct VidoraAndShareData;
namespace ui {
class TableView;
}

// The post row actions, once for every screen that shows post rows (feeds, topic, theme,
// user-centre and activity screens, the post detail): the more menu by viewer with its
// confirmations and requests, like and unlike with the floating count, sharing, and the
// screens opened from the author, the topic, the comment button, a picture and a row tap.
//
// A host derives from this, sets itself as each row's themeDetail_pvc, calls readCurrentUser()
// in viewWillAppear and fills the hooks below: its table, its shown list (one section, row =
// position, unless rowForPostAt says otherwise), its loaded list when it keeps one, its
// notification tag and its rebuild after a local report. Each menu operation is virtual, so a
// host that behaves differently overrides just that one.
class ThemeDetailCellHost : public ui::ViewController, public VidOraXiangQingHost, public ActionMenuPresenter {
public:
    static constexpr const char* kReportNotice = "NOTICE_REPORT_ARTICLE_USER_REFRESH";
    static constexpr const char* kRecommendedTag = "TUI_JIAN_REFRESH_NOTICE";
    static constexpr const char* kNetworkText = "哎呀糟糕，网络不通Kiru爬不过去鸟！";
    static constexpr double kNoticeSeconds = 1.5;
    static constexpr double kRemovalDelay = 0.2;

    ThemeDetailCellHost();
    ~ThemeDetailCellHost() override;

    // ---- state of the actions
    std::shared_ptr<VidoraAndShareData> selectedArticle;
    int64_t selectUserId = 0;
    std::shared_ptr<ZpUser> currentUser;  // as of the last appearance
    int64_t currentUserId = 0;

    // ---- hooks
    virtual ui::TableView* postTable() = 0;
    virtual std::vector<std::shared_ptr<VidoraAndShareData>>& shownPosts() = 0;
    // The list the shown one is built from, when the host keeps one.
    virtual std::vector<std::shared_ptr<VidoraAndShareData>>* loadedPosts() { return nullptr; }
    // The table row of the shown post at `index`, and the section the posts are in.
    virtual long rowForPostAt(size_t index) const { return static_cast<long>(index); }
    virtual long postSection() const { return 0; }
    // The tag this host's report and black-list notices carry.
    virtual std::string noticeTag() const { return kRecommendedTag; }
    // Rebuilds the shown list after a post was reported while signed out, and reloads.
    virtual void rebuildAfterLocalReport();

    // Takes the signed-in user into currentUser / currentUserId (at each appearance).
    void readCurrentUser();

    // ---- the row's calls
    void tapAuthorAction(TapAuthor& tap) override;
    void topicDetailBtnAction(PicAndNumButton& sender) override;
    void moreBtnAction(PicAndNumButton& sender) override;
    void likeBtnAction(PicAndNumButton& sender) override;
    void unLikeBtnAction(PicAndNumButton& sender) override;
    void commentTopicDetail(PicAndNumButton& sender) override;
    void shareBtnAction(PicAndNumButton& sender) override;
    void showPicOfAllScreen(PicDetailAllOfScreenTap& tap) override;
    bool getLoginState() override;
    void showNotice(const std::string& text) override;
    void deleteArticleFromView() override;
    void tapCellMiddleView(VidOraXiangQingUITapGestureRecognizer&) override {}
    void btnEventPrize(VidOraXiangQingUIButton&) override {}

    // ---- the menu's operations (each on selectedArticle, taken when the request goes out)
    virtual void showLogin();
    virtual void guanZhu();
    virtual void recommendArticle();
    virtual void reportArticle();
    virtual void reportArticleDealOnLacol();
    virtual void addBlackList();
    virtual void removeBlackList();
    virtual void setVidOraPermission();
    virtual void deleteVidOra();
    void deleteUserArticle();

    // The entries of the more menu for a post, by viewer (title, operation).
    std::vector<std::shared_ptr<ActionItemData>> menuItemsFor(const VidoraAndShareData& post) const;
    // The post detail of a post, pushed.
    void openPostDetail(int64_t articleId);
    // Removes the rows of one post, or of every post by the author, fading.
    virtual void removePostRow(const std::shared_ptr<VidoraAndShareData>& post);
    void removeAuthorRows(const std::shared_ptr<VidoraAndShareData>& post);
    // Posts the report notice with this host's tag.
    void postReportNotice();

    // ---- where a host differs after a reply
    // A follow flipped the post's is_friend.
    virtual void followChanged(const std::shared_ptr<VidoraAndShareData>& /*post*/) {}
    // A report was taken: by default the post's row fades out 0.2 s later.
    virtual void reportTaken(const std::shared_ptr<VidoraAndShareData>& post);
    // The author went on the black list: by default every row of the author fades out 0.2 s later.
    virtual void authorBlackListed(const std::shared_ptr<VidoraAndShareData>& post);

protected:
    // Call once from viewDidLoad: fills the named-action table of the menu.
    void registerRowActions();
    ActionMenuStep actionMenuStep(const ActionItemData& item) override;
    // The row cell showing `post` (nullptr when it is not on screen or not listed).
    virtual ThemeDetailCell* cellShowing(const VidoraAndShareData& post);
    // A like reply: the transition on the record, the pressed button and the row.
    void applyLike(const std::shared_ptr<VidoraAndShareData>& post, bool likeButton, PicAndNumButton* pressed);
    void pushScreen(const std::shared_ptr<ui::ViewController>& screen);
    std::shared_ptr<ThemeDetailCellHost> hostSelf();
};

namespace posts {

// The share sheet of a post (the row's share button), over `host`; the count rises at once.
void sharePost(ui::ViewController& host, VidoraAndShareData& post, PicAndNumButton* button);
// The address a post is shared under.
std::string shareAddressOf(int64_t articleId);
inline constexpr const char* kShareSlogan = "生活除了诗和远方，还有脑洞大开的Zingbo！";
inline constexpr const char* kWeiboAccount = "@Zingbo漫画APP";

}  // namespace posts
