#include "activities/ZPMyworkViewController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "kit/HUDDelegate.h"
#include "kit/Helper.h"
#include "kit/ZPVidOraVCProtocol.h"
#include "model/DataTransform.h"
#include "model/LegacyRecords.h"
#include "platform/base/Json.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutHelpers.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "posts/ZPSubLayerCells.h"
#include "service/ZGBAPIHelper.h"

namespace {

// The own centre's "no posts yet" picture serves here too.
constexpr const char* kMyworkEmptyPicture = "person_no_vidora_bg.png";

// The request's parameters: one "value" holding the object as compact JSON text, keys in the
// order written (the service's examples fix that order).
nlohmann::json myworkValue(const nlohmann::ordered_json& object) { return {{"value", base::jsonStringUTF8(object)}}; }

std::shared_ptr<ResponseObject> myworkListReply(const std::string& bytes) {
    return ResponseObject::fromJsonText(DataTransform::jSonDataVerifedToMapping(bytes).value_or(""));
}

const char* const kMyworkRowIds[] = {ZPSubLayerEliteMainCell::kReuseIdentifier, ZPSubLayerTopicCell::kReuseIdentifier,
                                     ZPSubLayerThemeCell::kReuseIdentifier,     ZPSubLayerControlCell::kReuseIdentifier,
                                     ZPSubLayerLikedCell::kReuseIdentifier,     ZPSubLayerCommentCell::kReuseIdentifier,
                                     ZPSubLayerCommentCell::kReuseIdentifier,   ZPSubLayerCommentCell::kReuseIdentifier,
                                     ZPSubLayerCommentCell::kReuseIdentifier,   ZPSubLayerCommentCell::kReuseIdentifier,
                                     ZPSubLayerLinkingCell::kReuseIdentifier};

}  // namespace

ZPMyworkViewController::ZPMyworkViewController() = default;
ZPMyworkViewController::~ZPMyworkViewController() = default;

std::shared_ptr<ZPMyworkViewController> ZPMyworkViewController::self() {
    return std::static_pointer_cast<ZPMyworkViewController>(shared_from_this());
}

void ZPMyworkViewController::setInputerContent(const std::string& text) { inputerContent_ = ZPSubLayerCell::withoutLineBreaks(text); }

Result* ZPMyworkViewController::postAt(int64_t tag) {
    if (tag < 0 || static_cast<size_t>(tag) >= dataArray.size()) return nullptr;
    return dataArray[static_cast<size_t>(tag)].get();
}

// ---- what the list works out

int64_t ZPMyworkViewController::nextPageToAsk(int64_t pageCounter) {
    const int64_t page = pageCounter + 1;
    return page == 0 ? -1 : page;
}

int64_t ZPMyworkViewController::signedInUid() {
    const auto uid = Helper::getUserDefaultValueForKey("uid");
    if (!uid) return 0;
    if (uid->is_number_integer()) return uid->get<int64_t>();
    if (uid->is_string()) return LegacyValue(uid->get<std::string>()).integerValue();
    return 0;
}

std::vector<std::shared_ptr<Result>> ZPMyworkViewController::ownPosts(const ResponseObject* reply, int64_t uid) {
    std::vector<std::shared_ptr<Result>> posts;
    if (!reply || !reply->result) return posts;
    for (const auto& post : *reply->result) {
        if (post && post->author_user_id.integerValue() == uid) posts.push_back(post);
    }
    return posts;
}

// ---- lifecycle

void ZPMyworkViewController::viewDidLoad() {
    view()->setBackgroundColor(gfx::Color::fromRGB255(240, 240, 240));
    mainTable_ = std::make_shared<ui::TableView>(view()->bounds());
    mainTable_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    mainTable_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    mainTable_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    mainTable_->registerClass<ZPSubLayerEliteMainCell>(ZPSubLayerEliteMainCell::kReuseIdentifier);
    mainTable_->registerClass<ZPSubLayerThemeCell>(ZPSubLayerThemeCell::kReuseIdentifier);
    mainTable_->registerClass<ZPSubLayerControlCell>(ZPSubLayerControlCell::kReuseIdentifier);
    mainTable_->registerClass<ZPSubLayerLikedCell>(ZPSubLayerLikedCell::kReuseIdentifier);
    mainTable_->registerClass<ZPSubLayerCommentCell>(ZPSubLayerCommentCell::kReuseIdentifier);
    mainTable_->registerClass<ZPSubLayerLinkingCell>(ZPSubLayerLinkingCell::kReuseIdentifier);
    view()->addSubview(mainTable_);

    const gfx::Image empty = gfx::Image::named(kMyworkEmptyPicture);
    indicationPic_ = std::make_shared<ui::ImageView>(empty);
    indicationPic_->setHidden(true);
    view()->addSubview(indicationPic_);

    header_ = std::make_shared<ui::RefreshHeader>(base::weakly(self(), [](ZPMyworkViewController& vc) { vc.headerRefreshing(); }));
    header_->setTitle("下拉刷新", ui::RefreshState::Idle);
    header_->setTitle("释放刷新", ui::RefreshState::Pulling);
    header_->setTitle("加载中", ui::RefreshState::Refreshing);
    header_->lastUpdatedTimeLabel()->setHidden(true);
    header_->stateLabel()->setFont(gfx::Font::system(14));
    ui::setRefreshHeader(*mainTable_, header_);
    footer_ = std::make_shared<ui::RefreshAutoFooter>(base::weakly(self(), [](ZPMyworkViewController& vc) { vc.footerRefreshing(); }));
    footer_->setTitle("", ui::RefreshState::Idle);
    footer_->setRefreshingTitleHidden(true);
    ui::setRefreshFooter(*mainTable_, footer_);

    setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) {
        nav->navigationBar()->setTranslucent(false);
        nav->setNavigationBarHidden(false, false);
    }
    makeInputBox();
}

void ZPMyworkViewController::viewDidLayoutSubviews() {
    if (mainTable_) mainTable_->setFrame(view()->bounds());
    if (indicationPic_) {
        const gfx::Size size = indicationPic_->image().size();
        indicationPic_->setFrame({(view()->bounds().width() - size.width) / 2, (view()->bounds().height() - size.height) / 2 - 32,
                                  size.width, size.height});
    }
    if (inputBox_) {
        gfx::Rect frame = inputBox_->frame();
        frame.size.width = view()->bounds().width();
        inputBox_->setFrame(frame);
    }
    if (bottomConstraint_ && inputBox_ && inputBox_->superview()) bottomConstraint_->apply();
}

void ZPMyworkViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    auto weak = std::weak_ptr<ZPMyworkViewController>(self());
    auto& center = base::NotificationCenter::defaultCenter();
    keyboardShow_ = center.addObserver(ui::Keyboard::WillShowNotification, [weak](const base::Notification& n) {
        if (auto vc = weak.lock()) vc->keyboardWillShow(n);
    });
    keyboardHide_ = center.addObserver(ui::Keyboard::WillHideNotification, [weak](const base::Notification& n) {
        if (auto vc = weak.lock()) vc->keyboardWillHide(n);
    });
    clickRefresh();
}

void ZPMyworkViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    if (!header_->isRefreshing()) header_->beginRefreshing();
}

void ZPMyworkViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    closeKeyboard();
    keyboardShow_ = {};
    keyboardHide_ = {};
}

// ---- loading

void ZPMyworkViewController::clickRefresh() {
    dataArray.clear();
    setMasksStale();
    mainTable_->reloadData();
    closeKeyboard();
    if (!header_->isRefreshing() && !footer_->isRefreshing()) header_->beginRefreshing();
}

void ZPMyworkViewController::headerRefreshing() {
    ZGBAPIHelper::callAPINamedWithHttpMethod(
        "list_my_article", "GET", myworkValue({{"page", 0}, {"type", nlohmann::ordered_json::array({4})}, {"mine", 0}}),
        base::weakly(self(), [](ZPMyworkViewController& vc, const std::string& bytes) {
            auto reply = myworkListReply(bytes);
            vc.dataArray.clear();
            vc.setMasksStale();
            vc.needEndedPageNo = 0;
            if (vc.stateOfRefresh > 0) vc.mainTable_->reloadData();
            vc.dataArray = ownPosts(reply.get(), signedInUid());
            vc.setMasksStale();
            vc.header_->endRefreshing();
            vc.mainTable_->reloadData();
            vc.stateOfRefresh = 0;
            vc.indicationPic_->setHidden(!vc.dataArray.empty());
        }),
        base::weakly(self(), [](ZPMyworkViewController& vc, bool, const base::Error&) { vc.networkFailed(); }));
}

void ZPMyworkViewController::footerRefreshing() {
    stateOfRefresh += 1;
    mainTable_->reloadData();
    setMasksStale();
    const int64_t page = nextPageToAsk(needEndedPageNo);
    ZGBAPIHelper::callAPINamedWithHttpMethod(
        "list_my_article", "GET", myworkValue({{"page", page}, {"mine", 0}}),
        base::weakly(self(), [page](ZPMyworkViewController& vc, const std::string& bytes) {
            auto reply = myworkListReply(bytes);
            vc.indicationPic_->setHidden(true);
            std::vector<std::shared_ptr<Result>> posts;
            if (reply && reply->result && !reply->result->empty()) {
                posts = ownPosts(reply.get(), signedInUid());
                vc.needEndedPageNo = page == -1 ? 0 : page;
            } else {
                vc.needEndedPageNo = -1;
            }
            vc.dataArray.insert(vc.dataArray.end(), posts.begin(), posts.end());
            vc.setMasksStale();
            vc.footer_->endRefreshing();
            vc.mainTable_->reloadData();
        }),
        base::weakly(self(), [](ZPMyworkViewController& vc, bool, const base::Error&) { vc.networkFailed(); }));
}

// A failed page: the list is emptied and says so.
void ZPMyworkViewController::networkFailed() {
    header_->endRefreshing();
    footer_->endRefreshing();
    dataArray.clear();
    setMasksStale();
    mainTable_->reloadData();
    showMessage("网络访问失败");
}

// A failed like, comment or delete: the shown posts stay.
void ZPMyworkViewController::actionFailed() {
    header_->endRefreshing();
    footer_->endRefreshing();
    showMessage("网络访问失败");
}

void ZPMyworkViewController::showBusy() { hud_delegate::showHUD(hud.lock()); }

void ZPMyworkViewController::showMessage(const std::string& text) { hud_delegate::showHUDwithMessage(hud.lock(), text); }

// ---- rows

const std::vector<std::vector<int>>& ZPMyworkViewController::maskParsedListOfSection() {
    if (!masks_) {
        masks_.emplace();
        masks_->reserve(dataArray.size());
        for (const auto& post : dataArray) masks_->push_back(ZPSubLayerCell::rowKindsOfMask(ZPSubLayerCell::postRowMask(post.get())));
    }
    return *masks_;
}

long ZPMyworkViewController::lineCountForTheme(const std::string& text) const {
    const double width = (mainTable_ ? mainTable_->bounds().width() : ui::Device::applicationFrame().width()) - 24;
    return ZPSubLayerCell::lineCount(text, "多谢", width, ZPSubLayerThemeCell::themeStringAttributes());
}

long ZPMyworkViewController::lineCountFotString(const std::string& text) const {
    const double width = (mainTable_ ? mainTable_->bounds().width() : ui::Device::applicationFrame().width()) - 12;
    return ZPSubLayerCell::lineCount(text, " ", width, ZPSubLayerCommentCell::commentStringAttributes());
}

long ZPMyworkViewController::numberOfSectionsInTableView(ui::TableView&) { return static_cast<long>(dataArray.size()); }

long ZPMyworkViewController::numberOfRowsInSection(ui::TableView&, long section) {
    const auto& masks = maskParsedListOfSection();
    if (section < 0 || static_cast<size_t>(section) >= masks.size()) return 0;
    return static_cast<long>(masks[static_cast<size_t>(section)].size());
}

double ZPMyworkViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const auto& masks = maskParsedListOfSection();
    if (indexPath.section < 0 || static_cast<size_t>(indexPath.section) >= masks.size()) return 0;
    const auto& kinds = masks[static_cast<size_t>(indexPath.section)];
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= kinds.size()) return 0;
    const Result& post = *dataArray[static_cast<size_t>(indexPath.section)];
    const int kind = kinds[static_cast<size_t>(indexPath.row)];
    switch (kind) {
        case 0: return view()->bounds().width() + 64 + 6;
        case 2: return static_cast<double>(lineCountForTheme(post.xx_description.stringValue())) * 19.5 + 9;
        case 3: return 36;
        case 4: return 42;
        case 10: return 30;
        default: break;
    }
    if (kind >= 5 && kind <= 9) {
        const std::string text = ZPSubLayerCommentCell::contentOfCommentWithResult(post, kind - 5);
        return static_cast<double>(lineCountFotString(text)) * 9 + 12;
    }
    return 0;
}

std::shared_ptr<ui::TableViewCell> ZPMyworkViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                 const ui::IndexPath& indexPath) {
    const auto& masks = maskParsedListOfSection();
    const size_t section = static_cast<size_t>(std::max(0L, indexPath.section));
    const size_t row = static_cast<size_t>(std::max(0L, indexPath.row));
    if (section >= masks.size() || row >= masks[section].size()) {
        return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    }
    const int kind = masks[section][row];
    auto cell = tableView.dequeueReusableCellWithIdentifier(kMyworkRowIds[kind], indexPath);
    auto layer = std::dynamic_pointer_cast<ZPSubLayerCell>(cell);
    if (!layer) return cell;
    const auto& post = dataArray[section];
    auto main = std::dynamic_pointer_cast<ZPSubLayerEliteMainCell>(layer);
    if (main) {
        main->downloadBtn->setHidden(true);
        main->setDisplayDateTime(true);
    }
    if (auto liked = std::dynamic_pointer_cast<ZPSubLayerLikedCell>(layer); liked && !liked->superVC()) {
        liked->setSuperViewController(self());
    }
    if (auto comment = std::dynamic_pointer_cast<ZPSubLayerCommentCell>(layer); comment && kind >= 5 && kind <= 9) {
        comment->cellConfigurationWithResult(*post, kind - 5);
    }
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    layer->cellConfigurationWithResult(*post);
    layer->changeTags(static_cast<int64_t>(section));

    auto weak = std::weak_ptr<ZPMyworkViewController>(self());
    const auto wire = [&weak](ui::Button& button, void (ZPMyworkViewController::*action)(ui::Control&), const char* name) {
        button.removeAllTargets();
        button.addTarget(ui::ControlEventTouchUpInside, [weak, action](ui::Control& c) {
            if (auto vc = weak.lock()) ((*vc).*action)(c);
        }, name);
    };
    if (main) wire(*main->goTopicDetailBtn, &ZPMyworkViewController::goThemeTouched, "goThemeTouched:");
    if (auto control = std::dynamic_pointer_cast<ZPSubLayerControlCell>(layer)) {
        wire(*control->praiseBtn, &ZPMyworkViewController::praisesTouched, "praisesTouched:");
        wire(*control->commentBtn, &ZPMyworkViewController::commentsTouched, "commentsTouched:");
        wire(*control->shareBtn, &ZPMyworkViewController::sharesTouched, "sharesTouched:");
        wire(*control->moreBtn, &ZPMyworkViewController::moresTouched, "moresTouched:");
        wire(*control->deleteBtn, &ZPMyworkViewController::deleteTouched, "deleteTouched:");
    }
    if (auto linking = std::dynamic_pointer_cast<ZPSubLayerLinkingCell>(layer)) {
        wire(*linking->moreBtn, &ZPMyworkViewController::detailCommentTouched, "detailCommentTouched:");
    }
    return cell;
}

void ZPMyworkViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { closeKeyboard(); }

void ZPMyworkViewController::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    if (&scrollView == mainTable_.get()) closeKeyboard();
}
