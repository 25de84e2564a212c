#pragma once
#include <any>
#include <memory>

#include "home_earlier/first_generation/ZPFirstGenPostFeed.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The first-generation mine feed ("Main" / "ZPMinePageVC"): the posts of "list_my_article" in
// pages, in the same typed rows and actions as the elite feed, without inserted rows or
// recommended marks; the main row always shows the date, the show-all row is 16 pt, selection
// opens nothing, the comment button opens the post's topic (after a sign-in) and the likes go out
// without a sign-in test. An empty first page shows `indicationPic`.
class ZPMinePageVC : public ZPFirstGenPostFeed {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "ZPMinePageVC";

    ZPMinePageVC();
    ~ZPMinePageVC() override;

    // The empty-list picture and the header's outlets (the page never fills the header).
    std::shared_ptr<ui::ImageView> indicationPic;
    std::shared_ptr<ui::ImageView> minePortraitIMG;
    std::shared_ptr<ui::Label> mineNameDisp;
    std::shared_ptr<ui::ImageView> genderIconIMG;

    void dataConfiguration() override;
    void footerRefreshing() override;
    // Empties the list at once, then loads the first page unless the first page is loading
    // already (a next page on its way belongs to the emptied list and is superseded).
    void clickRefresh() override;
    // The post's detail by the segue "segueToCommentDetail" (with the post).
    void jumpListDetailWithVidOraData(const std::shared_ptr<Result>& post);

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;
    const char* typeName() const override { return "ZPMinePageVC"; }

private:
    std::shared_ptr<ZPMinePageVC> self();
};
