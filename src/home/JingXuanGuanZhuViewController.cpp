/*
 * Loads the following feed through ZpApiUtil and, after each successful pull-down, hides the table
 * behind the signed-out picture when nobody is signed in, or behind the signed-in picture when no
 * post is shown.
 */
#include "home/JingXuanGuanZhuViewController.h"

#include <nlohmann/json.hpp>

#include "model/ZpUser.h"
#include "platform/base/Log.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "service/ZpApiUtil.h"

JingXuanGuanZhuViewController::JingXuanGuanZhuViewController() = default;
JingXuanGuanZhuViewController::~JingXuanGuanZhuViewController() = default;

void JingXuanGuanZhuViewController::viewDidLoad() {
    imgDefault = std::make_shared<ui::ImageView>(view()->bounds());
    imgDefault->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    imgDefault->setContentMode(ui::ContentMode::Center);
    view()->addSubview(imgDefault);
    // The picture view is added first and then sent behind everything the base adds, the table
    // included.
    JingXuanFeedViewController::viewDidLoad();
    view()->sendSubviewToBack(imgDefault.get());
}

void JingXuanGuanZhuViewController::requestPage(int64_t page, Page success, Failure failure) {
    ZpApiUtil::getJingXuanGuanZhuArticle(page, displayFlags(), std::move(success), std::move(failure));
}

void JingXuanGuanZhuViewController::showEmptyState(const char* picture) {
    const bool empty = picture != nullptr;
    tabView->setHidden(empty);
    // A null picture shows the table and clears the image.
    imgDefault->setImage(empty ? gfx::Image::named(picture) : gfx::Image());
}

void JingXuanGuanZhuViewController::firstPageLoaded() {
    // The empty check uses the shown list, so a page whose posts are all filtered out counts as
    // empty.
    if (!ZpUser::currentZpUser()) showEmptyState(kEmptySignedOut);
    else showEmptyState(arrayListArticles.empty() ? kEmptySignedIn : nullptr);
}

void JingXuanGuanZhuViewController::logNextPage(const PostRowsPage& page) {
    // Other users' posts stay out of the log: the count is enough.
    const size_t count = page.posts.size();
    base::Log::linef("footer dataList == %zu posts", count);
}
