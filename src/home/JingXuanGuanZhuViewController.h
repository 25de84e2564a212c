#pragma once
#include <memory>

#include "home/JingXuanFeedViewController.h"

namespace ui {
class ImageView;
}

// The following feed, page 1 of the featured tab: the posts of the users the signed-in user
// follows, with an empty-state picture behind the table when there is nothing to show
// ("my_diy_no_content_login.png") or nobody is signed in ("my_diy_no_content_unlogin.png").
class JingXuanGuanZhuViewController : public JingXuanFeedViewController {
public:
    static constexpr const char* kEmptySignedIn = "my_diy_no_content_login.png";
    static constexpr const char* kEmptySignedOut = "my_diy_no_content_unlogin.png";

    JingXuanGuanZhuViewController();
    ~JingXuanGuanZhuViewController() override;

    std::shared_ptr<ui::ImageView> imgDefault;

    void viewDidLoad() override;
    std::string noticeTag() const override { return "GUAN_ZHU_REFRESH_NOTICE"; }
    // The picture shown behind the hidden table (empty: none).
    void showEmptyState(const char* picture);

    const char* typeName() const override { return "JingXuanGuanZhuViewController"; }

protected:
    void requestPage(int64_t page, Page success, Failure failure) override;
    VidoraAndShareData::DisplayFlags displayFlags() const override { return VidoraAndShareData::kFollowingFeed; }
    void firstPageLoaded() override;
    void logNextPage(const PostRowsPage& page) override;
};
