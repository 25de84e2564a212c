#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/HuaTiShouYeCellData.h"
#include "model/VidoraAndShareData.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ListPaging.h"
#include "platform/ui/TableView.h"
#include "posts/ThemeDetailCellHost.h"

namespace ext {
class PagingHeaderView;
}
namespace ui {
class Button;
class ImageView;
class Label;
class RefreshAutoFooter;
}  // namespace ui
class PicAndNumButton;
class ZpThemeDetailSecVC;

// One list of the second layout: its posts, its paging and its footer; it holds its page
// weakly (the page owns it).
class ThemeDetailSecList : public ui::TableView, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit ThemeDetailSecList(const gfx::Rect& frame);

    std::weak_ptr<ZpThemeDetailSecVC> themeDetail_pvc;
    std::vector<std::shared_ptr<VidoraAndShareData>> posts;
    // The last page applied (a page that came back empty is not counted).
    int64_t page = 0;
    // One page of the list on its way at a time.
    ui::ListPaging paging;
    std::shared_ptr<ui::RefreshAutoFooter> footer;

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // A post row is known by its post's number: a reload keeps the post read in place.
    std::string identityForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override {
        if (indexPath.row < 0 || indexPath.row >= static_cast<long>(posts.size())) return {};
        return std::to_string(posts[static_cast<size_t>(indexPath.row)]->article_id);
    }
    const char* typeName() const override { return "ThemeDetailSecList"; }
};
// The hot ("最热") and new ("最新") lists.
class ThemeHotestView : public ThemeDetailSecList {
public:
    using ThemeDetailSecList::ThemeDetailSecList;
    std::vector<std::shared_ptr<VidoraAndShareData>>& themeHotList() { return posts; }
    const char* typeName() const override { return "ThemeHotestView"; }
};
class ThemeNewestView : public ThemeDetailSecList {
public:
    using ThemeDetailSecList::ThemeDetailSecList;
    std::vector<std::shared_ptr<VidoraAndShareData>>& themeNewList() { return posts; }
    const char* typeName() const override { return "ThemeNewestView"; }
};

// The second layout of a topic ("Main" / "ZpThemeDetailSecVC", input "huaTiData"): the topic's
// picture as a square header that stretches on pull, tabs "最热" and "最新", and the two post
// lists paged on by their footers until a page comes back empty. Post rows act through
// ThemeDetailCellHost; this page's menu carries tags 88–92 and its shares their own texts.
class ZpThemeDetailSecVC : public ThemeDetailCellHost, public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "ZpThemeDetailSecVC";
    static constexpr const char* kShareText = "2014年男女生最爱的原创轻漫画APP，逗比、时尚、爆笑、内涵，热门话题，一样都不能少！";

    ZpThemeDetailSecVC();
    ~ZpThemeDetailSecVC() override;

    std::shared_ptr<HuaTiShouYeCellData> huaTiData = std::make_shared<HuaTiShouYeCellData>();
    bool setValueForKey(const std::string& key, const std::any& value) override;

    const std::shared_ptr<ThemeHotestView>& hotList() const { return hotList_; }
    const std::shared_ptr<ThemeNewestView>& newList() const { return newList_; }
    const std::shared_ptr<ext::PagingHeaderView>& pagingView() const { return pagingView_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& countLabel() const { return countLabel_; }
    const std::shared_ptr<PicAndNumButton>& createButton() const { return createButton_; }

    // The menu of a post for this viewer (entries) and the tag it carries.
    std::vector<std::shared_ptr<ActionItemData>> secMenuItemsFor(const VidoraAndShareData& post, long* tag) const;
    // The texts of a share: topic (true) or post.
    struct SharePayload {
        std::string link, wechat, timeline, qzone, sina, picture;
    };
    SharePayload themeSharePayload() const;
    SharePayload postSharePayload(const VidoraAndShareData& post) const;

    void backLastVC();
    void shareThemeEvent();
    void showCreateShare();
    // The next page of the list shown.
    void footerRereshing();
    // "举报该用户": the author reported through "report_user".
    void reportUser();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    const char* typeName() const override { return "ZpThemeDetailSecVC"; }

    // Row host.
    ui::TableView* postTable() override;
    std::vector<std::shared_ptr<VidoraAndShareData>>& shownPosts() override;
    void moreBtnAction(PicAndNumButton& sender) override;
    void likeBtnAction(PicAndNumButton& sender) override;
    void unLikeBtnAction(PicAndNumButton& sender) override;
    void shareBtnAction(PicAndNumButton& sender) override;
    void topicDetailBtnAction(PicAndNumButton&) override {}
    void rebuildAfterLocalReport() override;

private:
    std::shared_ptr<ZpThemeDetailSecVC> self();
    ThemeDetailSecList& listAt(int index);
    void refreshList(int index);
    void loadNextPage(int index);
    void sendLike(PicAndNumButton& sender, bool like);
    void share(const SharePayload& payload);

    std::shared_ptr<ThemeHotestView> hotList_;
    std::shared_ptr<ThemeNewestView> newList_;
    std::shared_ptr<ext::PagingHeaderView> pagingView_;
    std::shared_ptr<ui::View> header_;
    std::shared_ptr<ui::ImageView> headerImageView_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> countLabel_;
    std::shared_ptr<PicAndNumButton> createButton_;
};
