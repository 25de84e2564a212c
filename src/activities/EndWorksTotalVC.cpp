#include "activities/EndWorksTotalVC.h"

#include "activities/WorkDetailViewController.h"
#include "kit/ColorHex.h"
#include "model/AppState.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Image.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/WebImage.h"
#include "service/ZPApiForActivity.h"

namespace {

double endWorksWidth() { return ui::Device::screenSize().width; }

std::string endWorksText(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "(null)";
    return std::to_string(base::integerValue(value));
}

}  // namespace

// ---- the tile

EndWorksTotalCollectionViewCell::EndWorksTotalCollectionViewCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
    cellBackImage = std::make_shared<ui::ImageView>();
    cellBackImage->setContentMode(ui::ContentMode::ScaleAspectFill);
    cellBackImage->setClipsToBounds(true);
    cellBackImage->setBackgroundColor(colorWithHex(0xDCDDDD));
    contentView()->addSubview(cellBackImage);
    starNumLabel = std::make_shared<ui::Label>();
    fileNumLabel = std::make_shared<ui::Label>();
    for (const auto& label : {starNumLabel, fileNumLabel}) {
        label->setFont(gfx::Font::system(12));
        label->setTextColor(gfx::Color::white());
        label->setBackgroundColor(gfx::Color::fromRGB255(0, 0, 0, 0.4f));
        label->setTextAlignment(gfx::TextAlignment::Center);
        contentView()->addSubview(label);
    }
    rewardImage = std::make_shared<ui::ImageView>();
    rewardImage->setImage(gfx::Image::named("reward_mark"));
    rewardImage->setHidden(true);
    contentView()->addSubview(rewardImage);
}

void EndWorksTotalCollectionViewCell::setCellInfoWithStarNum(const std::string& starNum, const std::string& fileNum,
                                                            const std::string& imageUrl, int64_t reward) {
    starNumLabel->setText("★" + starNum);
    fileNumLabel->setText(fileNum + "P");
    ui::setImageWithURL(*cellBackImage, imageUrl);
    rewardImage->setHidden(reward == 0);
}

void EndWorksTotalCollectionViewCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const gfx::Rect b = contentView()->bounds();
    cellBackImage->setFrame({1, 1, b.width() - 2, b.height() - 2});
    starNumLabel->setFrame({5, b.height() - 22, 44, 17});
    fileNumLabel->setFrame({b.width() - 37, b.height() - 22, 32, 17});
    rewardImage->setFrame({b.width() - 31, 1, 30, 30});
}

// ---- the grid

EndWorksTotalVC::EndWorksTotalVC() = default;
EndWorksTotalVC::~EndWorksTotalVC() = default;

std::shared_ptr<EndWorksTotalVC> EndWorksTotalVC::self() { return std::static_pointer_cast<EndWorksTotalVC>(shared_from_this()); }

void EndWorksTotalVC::updataHot(const std::string& hotOrder, const std::string& status) {
    hot = hotOrder;
    work_status = status;
}

void EndWorksTotalVC::viewDidLoad() {
    auto me = self();
    std::weak_ptr<EndWorksTotalVC> weak = me;
    setAutomaticallyAdjustsScrollViewInsets(false);
    arrayListArticles = nlohmann::json::array();
    worksListArr = nlohmann::json::array();
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    endTotalCollectionView = std::make_shared<ui::CollectionView>(view()->bounds(), layout);
    endTotalCollectionView->registerNib(
        [] {
            auto cell = ui::ScreenRegistry::shared().lastTopLevelObject<EndWorksTotalCollectionViewCell>(
                EndWorksTotalCollectionViewCell::kInterfaceFile);
            return cell ? std::static_pointer_cast<ui::CollectionViewCell>(cell)
                        : std::static_pointer_cast<ui::CollectionViewCell>(std::make_shared<EndWorksTotalCollectionViewCell>());
        },
        EndWorksTotalCollectionViewCell::kReuseIdentifier);
    endTotalCollectionView->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(me));
    endTotalCollectionView->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(me));
    endTotalCollectionView->setAlwaysBounceVertical(true);
    view()->addSubview(endTotalCollectionView);
    auto header = std::make_shared<ui::RefreshHeader>([weak] {
        if (auto vc = weak.lock()) vc->headerRereshing();
    });
    header->setTitle("", ui::RefreshState::Idle);
    header->stateLabel()->setHidden(true);
    header->lastUpdatedTimeLabel()->setHidden(true);
    header->setBackgroundColor(colorWithHex(0xEFEFF4));
    ui::setRefreshHeader(*endTotalCollectionView, header);
    auto footer = std::make_shared<ui::RefreshBackFooter>([weak] {
        if (auto vc = weak.lock()) vc->footerRereshing();
    });
    footer->setTitle("加载更多数据...", ui::RefreshState::Idle);
    footer->setBackgroundColor(colorWithHex(0xEFEFF4));
    ui::setRefreshFooter(*endTotalCollectionView, footer);
    endTotalCollectionView->setBackgroundColor(colorWithHex(0xEFEFF4));
    view()->setBackgroundColor(colorWithHex(0xEFEFF4));
    header->beginRefreshing();
}

void EndWorksTotalVC::viewDidLayoutSubviews() { endTotalCollectionView->setFrame(view()->bounds()); }

void EndWorksTotalVC::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto tabs = AppState::shared().myTabController.lock()) tabs->tabBar()->setHidden(true);
    if (auto nav = navigationController()) nav->navigationBar()->setTranslucent(false);
}

void EndWorksTotalVC::headerRereshing() {
    page = 0;
    request(page, false);
}

void EndWorksTotalVC::footerRereshing() {
    page += 1;
    request(page, true);
}

void EndWorksTotalVC::request(int64_t pageNumber, bool append) {
    const int64_t id = base::integerValue(nlohmann::json(Activity_id));
    const int64_t order = base::integerValue(nlohmann::json(hot));
    ZPApiForActivity::ActivityWorkListWithHd_id(
        id, pageNumber, order,
        base::weakly(self(), [append](EndWorksTotalVC& vc, const nlohmann::json& result) {
            const nlohmann::json& list = base::valueForKey(result, "list");
            if (!append) vc.worksListArr = nlohmann::json::array();
            if (list.is_array()) {
                for (const auto& item : list) vc.worksListArr.push_back(item);
            }
            vc.endTotalCollectionView->reloadData();
            if (append) {
                if (auto footer = ui::refreshFooter(*vc.endTotalCollectionView)) footer->endRefreshing();
            } else if (auto header = ui::refreshHeader(*vc.endTotalCollectionView)) {
                header->endRefreshing();
            }
        }),
        [](const std::optional<base::Error>&) {});
}

long EndWorksTotalVC::numberOfItemsInSection(ui::CollectionView&, long) { return static_cast<long>(worksListArr.size()); }

std::shared_ptr<ui::CollectionViewCell> EndWorksTotalVC::cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                                const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<EndWorksTotalCollectionViewCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(EndWorksTotalCollectionViewCell::kReuseIdentifier, indexPath));
    if (!cell) cell = std::make_shared<EndWorksTotalCollectionViewCell>();
    const nlohmann::json& item = worksListArr[static_cast<size_t>(indexPath.row)];
    cell->setCellInfoWithStarNum(endWorksText(base::valueForKey(item, "star")), endWorksText(base::valueForKey(item, "file_count")),
                                 base::stringValue(item, "picture"), base::integerValue(item, "win"));
    return cell;
}

gfx::Size EndWorksTotalVC::sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&, const ui::IndexPath&) {
    const double side = endWorksWidth() / 3;
    return {side, side};
}

void EndWorksTotalVC::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
    const size_t i = static_cast<size_t>(indexPath.row);
    if (i >= worksListArr.size()) return;
    auto pager = std::make_shared<WorkDetailViewController>();
    pager->work_status = work_status;
    const int64_t status = base::integerValue(nlohmann::json(work_status));
    if (status == 2) {
        pager->index = std::to_string(i);
        pager->workArr = worksListArr;
    } else if (status == 1) {
        pager->index = "0";
        pager->workArr = nlohmann::json::array({{{"article_id", base::valueForKey(worksListArr[i], "article_id")}}});
    }
    auto nav = navigationController();
    if (!nav && parentViewController()) nav = parentViewController()->navigationController();
    if (nav) nav->pushViewController(pager, true);
}
