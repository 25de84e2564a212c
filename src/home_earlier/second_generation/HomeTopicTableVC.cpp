/*
 * Fetches one tag list of topics, drops those that cannot be laid out, and shows them grouped by
 * tag: each group is a section with a title row followed by one picture row per topic. viewDidLoad
 * registers the cells and builds the refresh header. The first viewDidAppear starts that header,
 * whose action calls getTopicData. A reply with topics resets the three collections, appends the
 * topics, and has processTopicData rebuild the section order and the groups before reloading. Row
 * heights come from topicRowHeight, which uses the same picture size and description measure as
 * the row layout, so frames and heights agree.
 */
#include "home_earlier/second_generation/HomeTopicTableVC.h"

#include <algorithm>

#include "home_earlier/second_generation/TopicListCells.h"
#include "home_earlier/second_generation/UITapGestureRecognizerForTopicDetail.h"
#include "kit/Helper.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Path.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/WebImage.h"
#include "service/ZpApiForHomeUtil.h"

namespace {

// The row layout and the height measure both use this size; if they differed, the description
// would be measured for one font and drawn in another.
constexpr double kTopicDescriptionFontSize = 14;

// The picture's size on a row: the screen width less 10 each side, the picture's proportions
// kept, both in single precision.
gfx::Size topicPictureSize(const TopicDataInfo& topic) {
    // Example: on a screen 375 wide, w = 355; a thumb of 800×600 gives h = 355 × 600 / 800 =
    // 266.25. A zero thumb_width gives h = 0 instead of dividing by zero.
    const float w = static_cast<float>(ui::Device::screenBounds().width()) - 20.0f;
    const float h = topic.thumb_width > 0
                        ? w * static_cast<float>(topic.thumb_height) / static_cast<float>(topic.thumb_width)
                        : 0.0f;
    return {w, h};
}

double topicDescriptionHeight(const TopicDataInfo& topic, double width) {
    // Without a description the row still counts 0.1 rather than 0, so the row height becomes h +
    // 0.1 + 15.
    if (!topic.theme_description || topic.theme_description->empty()) return 0.1;
    return Helper::getTextOfMultiLineSize(*topic.theme_description, gfx::Font::system(kTopicDescriptionFontSize).name(),
                                          kTopicDescriptionFontSize, width)
        .height();
}

// A topic the rows can show: its picture needs a width to keep its proportions and the
// grouping needs its tag.
bool topicIsShowable(const TopicDataInfo& topic) {
    // processTopicData dereferences tag_name without checking it, so it relies on this filter
    // having run in getTopicData.
    return topic.thumb_width > 0 && topic.tag_name && !topic.tag_name->empty();
}

}  // namespace

HomeTopicTableVC::HomeTopicTableVC() = default;
HomeTopicTableVC::~HomeTopicTableVC() = default;

std::shared_ptr<HomeTopicTableVC> HomeTopicTableVC::topicSelf() {
    // shared_from_this needs the page to be owned by a shared_ptr already; viewDidLoad calls this,
    // so the page must be created that way before it loads.
    return std::static_pointer_cast<HomeTopicTableVC>(shared_from_this());
}

void HomeTopicTableVC::viewDidLoad() {
    // The first viewDidAppear after loading starts the refresh once and then clears this flag.
    firstFlag = true;
    tableView()->setRowHeight(30);
    // Set here and again in refreshPullDown; nothing in this file reads it.
    mPullType = 1;
    AllType1Topic.clear();
    listTopicTitle.clear();
    listTopicForTableView.clear();
    tableView()->registerClass<TopicListTitleCell>(TopicListTitleCell::kReuseIdentifier);
    tableView()->registerClass<TopicListOtherCell>(TopicListOtherCell::kReuseIdentifier);
    tableView()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    initRefreshHeaderController();
    // The containers' re-tap reaches a page by this name.
    registerAction("beginTableViewHeaderRefresh", base::weakly(topicSelf(), [](HomeTopicTableVC& vc) {
                       vc.beginTableViewHeaderRefresh();
                   }));
}

void HomeTopicTableVC::initRefreshHeaderController() {
    // The header's action holds the page weakly, so keeping the header in header_ does not keep
    // the page alive through it.
    header_ = std::make_shared<ui::RefreshHeader>(
        base::weakly(topicSelf(), [](HomeTopicTableVC& vc) { vc.refreshPullDown(); }));
    header_->lastUpdatedTimeLabel()->setHidden(true);
    header_->stateLabel()->setHidden(true);
    // With both labels hidden and an empty idle title, the header shows only its indicator.
    header_->setTitle("", ui::RefreshState::Idle);
    ui::setRefreshHeader(*tableView(), header_);
}

void HomeTopicTableVC::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    // Under a container the container's bar serves. Alone on a stack whose last screen hid the
    // bar (the featured tab's root does), the page would start under the status bar with no
    // way back.
    if (auto nav = navigationController(); nav && parentViewController() == nav) {
        navigationItem().setTitle("话题");
        nav->setNavigationBarHidden(false, animated);
    }
}

void HomeTopicTableVC::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    // Only the first appearance fetches on its own; later appearances keep the current list until
    // a pull or a re-tap.
    if (firstFlag) {
        header_->beginRefreshing();
        firstFlag = false;
    }
}

void HomeTopicTableVC::refreshPullDown() {
    mPullType = 1;
    getTopicData();
}

// This is false before viewDidLoad has created the header.
bool HomeTopicTableVC::isRefreshing() const { return header_ && header_->isRefreshing(); }

void HomeTopicTableVC::beginTableViewHeaderRefresh() {
    // This check keeps a re-tap during a running refresh from starting a second fetch.
    if (!header_ || isRefreshing()) return;
    header_->beginRefreshing();
}

void HomeTopicTableVC::getTopicData() {
    ZpApiForHomeUtil::getListTopicWithTagTask(
        topicListType(),
        base::weakly(topicSelf(),
                     [](HomeTopicTableVC& vc, std::vector<std::shared_ptr<TopicDataInfo>> topics) {
                         // Topics without a picture width or a tag would break the row
                         // geometry or the grouping: they are left out.
                         std::erase_if(topics, [](const auto& t) { return !t || !topicIsShowable(*t); });
                         // A reply that is empty, or becomes empty after filtering, keeps the
                         // current list on screen. Otherwise the collections are cleared first, so
                         // AllType1Topic holds only this reply.
                         if (!topics.empty()) vc.resetAllData();
                         // The header stops in both cases, whether or not anything came back.
                         vc.header_->endRefreshing();
                         for (auto& topic : topics) vc.AllType1Topic.push_back(topic);
                         if (!topics.empty()) vc.processTopicData();
                     }),
        base::weakly(topicSelf(), [](HomeTopicTableVC& vc, const std::optional<base::Error>&) {
            // Reached only through a fetch that getTopicData started, after
            // initRefreshHeaderController had set header_.
            vc.header_->endRefreshing();
            vc.topicFetchFailed();
        }));
}

// All three are cleared together. processTopicData only appends titles and assigns groups, so
// without this reset tags from an earlier reply would stay as sections.
void HomeTopicTableVC::resetAllData() {
    AllType1Topic.clear();
    listTopicTitle.clear();
    listTopicForTableView.clear();
}

void HomeTopicTableVC::processTopicData() {
    for (const auto& topic : AllType1Topic) {
        // Sections follow the order in which each tag is first seen. Example: topics tagged A, B,
        // A give sections A then B, and group A holds the first and third topic in reply order.
        const auto& tag = *topic->tag_name;
        if (std::find(listTopicTitle.begin(), listTopicTitle.end(), tag) == listTopicTitle.end())
            listTopicTitle.push_back(tag);
    }
    for (const auto& tag : listTopicTitle) {
        std::vector<std::shared_ptr<TopicDataInfo>> group;
        for (const auto& topic : AllType1Topic)
            if (*topic->tag_name == tag) group.push_back(topic);
        // Assignment replaces any earlier group for the same tag.
        listTopicForTableView[tag] = std::move(group);
    }
    tableView()->reloadData();
}

long HomeTopicTableVC::numberOfSectionsInTableView(ui::TableView&) { return static_cast<long>(listTopicTitle.size()); }

long HomeTopicTableVC::numberOfRowsInSection(ui::TableView&, long section) {
    if (section < 0 || static_cast<size_t>(section) >= listTopicTitle.size()) return 0;
    auto it = listTopicForTableView.find(listTopicTitle[static_cast<size_t>(section)]);
    // The extra row is the title: a group of 3 topics gives 4 rows.
    return it == listTopicForTableView.end() ? 0 : static_cast<long>(it->second.size()) + 1;
}

std::shared_ptr<ui::TableViewCell> HomeTopicTableVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                         const ui::IndexPath& indexPath) {
    if (indexPath.section < 0 || static_cast<size_t>(indexPath.section) >= listTopicTitle.size()) return nullptr;
    const auto& tag = listTopicTitle[static_cast<size_t>(indexPath.section)];
    // Row 0 is the tag's title; row n shows topic n − 1 of the group.
    if (indexPath.row == 0) return processTopicListTitleCell(tableView, tag);
    return processTopicListOtherCell(tableView, indexPath.row, tag);
}

std::shared_ptr<ui::TableViewCell> HomeTopicTableVC::processTopicListTitleCell(ui::TableView& tableView,
                                                                             const std::string& tag) {
    auto cell = std::dynamic_pointer_cast<TopicListTitleCell>(
        tableView.dequeueReusableCellWithIdentifier(TopicListTitleCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<TopicListTitleCell>(ui::TableViewCellStyle::Default, TopicListTitleCell::kReuseIdentifier);
    // The cell's subviews are held weakly, and a subview that is gone is skipped.
    if (auto title = cell->titleLabel.lock()) title->setText(tag);
    if (auto flag = cell->flagImage.lock()) {
        // The title row shows the first topic's icon. With no group it cancels any load left from
        // a reused cell, so a late download cannot replace the default image.
        auto it = listTopicForTableView.find(tag);
        if (it != listTopicForTableView.end() && !it->second.empty()) {
            ui::setImageWithURL(*flag, it->second.front()->icon_path.value_or(""), {}, {}, {}, ui::WebImageTransition::None);
        } else {
            ui::cancelCurrentImageLoad(*flag);
            flag->setImage(gfx::Image::named("topic_ico_default.png"));
        }
    }
    return cell;
}

std::shared_ptr<ui::TableViewCell> HomeTopicTableVC::processTopicListOtherCell(ui::TableView& tableView, long row,
                                                                             const std::string& tag) {
    auto it = listTopicForTableView.find(tag);
    // Rows here are 1-based: row 1 maps to index 0, and a row past the group's size returns no
    // cell.
    if (it == listTopicForTableView.end() || row < 1 || static_cast<size_t>(row) > it->second.size()) return nullptr;
    const auto topic = it->second[static_cast<size_t>(row - 1)];
    auto cell = tableView.dequeueReusableCellWithIdentifier(TopicListOtherCell::kReuseIdentifier);
    if (!cell) cell = std::make_shared<TopicListOtherCell>(ui::TableViewCellStyle::Default, TopicListOtherCell::kReuseIdentifier);
    const double W = ui::Device::screenBounds().width();
    const gfx::Size picture = topicPictureSize(*topic);
    const double w = picture.width;
    const double h = picture.height;
    auto content = cell->contentView();

    // Subviews are found by tag and created only the first time. reused is true when the picture
    // view already existed, that is, when the cell came back from the reuse queue.
    auto image = std::dynamic_pointer_cast<ui::ImageView>(content->viewWithTag(TopicListOtherCell::kPictureTag));
    const bool reused = image != nullptr;
    if (!image) {
        image = std::make_shared<ui::ImageView>();
        image->setTag(TopicListOtherCell::kPictureTag);
        content->addSubview(image);
    }
    // The frame is set on every pass because a reused cell may still carry another topic's picture
    // size.
    image->setFrame({10, 0, w, h});
    image->layer()->setCornerRadius(12);
    image->setClipsToBounds(true);
    image->setBackgroundColor(gfx::Color::lightGray());
    const std::string path = topic->thumb_path.value_or("");
    // A new row always fades its picture in. A reused row fades only when a subclass asks;
    // otherwise it loads with no transition.
    if (!reused || reusedRowPictureFades()) {
        Helper::setSdWebImageWithCompletionAnimation(image.get(), path);
    } else {
        ui::setImageWithURL(*image, path, {}, {}, {}, ui::WebImageTransition::None);
    }

    auto count = std::dynamic_pointer_cast<ui::Label>(content->viewWithTag(TopicListOtherCell::kCountTag));
    if (!count) {
        count = std::make_shared<ui::Label>();
        count->setTag(TopicListOtherCell::kCountTag);
        content->addSubview(count);
    }
    // The label sits at the picture's bottom-right corner. Example: w = 355, h = 266.25 gives x =
    // 305, y = 243.25, size 60×23, so it ends at 365, the picture's right edge (10 + 355).
    count->setFrame({w - 50, h - 23, 60, 23});
    count->setBackgroundColor(gfx::Color(0, 0, 0, 0.5f));
    count->setText(std::to_string(topic->user_cnt));
    count->setFont(gfx::Font::system(13));
    count->setTextColor(gfx::Color::white());
    count->setTextAlignment(gfx::TextAlignment::Center);
    auto mask = ui::ShapeLayer::create();
    mask->setFrame(count->bounds());
    // Only the top-left and bottom-right corners are rounded; the bottom-right matches the
    // picture's 12-point corner beneath it.
    mask->setPath(gfx::Path::roundedRect(count->bounds(), 12, gfx::RectCornerTopLeft | gfx::RectCornerBottomRight));
    count->layer()->setMask(mask);

    auto description = std::dynamic_pointer_cast<ui::Label>(content->viewWithTag(TopicListOtherCell::kDescriptionTag));
    if (!description) {
        description = std::make_shared<ui::Label>();
        description->setTag(TopicListOtherCell::kDescriptionTag);
        content->addSubview(description);
    }
    description->setFont(gfx::Font::system(kTopicDescriptionFontSize));
    description->setNumberOfLines(0);
    description->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    // The description is measured at the picture width, the same width topicRowHeight uses.
    const double d = topicDescriptionHeight(*topic, w);
    if (topic->theme_description && !topic->theme_description->empty()) {
        description->setFrame({10, h + 5, w, d + 5});
        description->setText(*topic->theme_description);
        description->setTextColor(gfx::Color(0.24f, 0.24f, 0.24f, 1));
    } else {
        // Clearing the text keeps a reused row from showing the previous topic's description.
        description->setText("");
    }
    // This is the same sum topicRowHeight returns. Example: 266.25 + 0.1 + 15 = 281.35 for a topic
    // without a description.
    cell->setFrame({0, 0, W, h + d + 15});

    content->setUserInteractionEnabled(true);
    content->setMultipleTouchEnabled(true);
    std::shared_ptr<UITapGestureRecognizerForTopicDetail> tap;
    // The existing recognizer is reused so that reusing a cell does not stack several taps on the
    // same content view.
    for (const auto& recognizer : content->gestureRecognizers())
        if (auto found = std::dynamic_pointer_cast<UITapGestureRecognizerForTopicDetail>(recognizer)) tap = found;
    if (!tap) {
        std::weak_ptr<HomeTopicTableVC> weak = topicSelf();
        // The tap holds the page weakly; a tap after the page is gone does nothing.
        tap = std::make_shared<UITapGestureRecognizerForTopicDetail>([weak](ui::GestureRecognizer& r) {
            if (auto vc = weak.lock()) vc->showTopicDetail(static_cast<UITapGestureRecognizerForTopicDetail&>(r));
        });
        content->addGestureRecognizer(tap);
    }
    // Set on every pass so a reused row opens the topic it shows now.
    tap->theme_id = topic->theme_id;
    return cell;
}

double HomeTopicTableVC::topicRowHeight(const TopicDataInfo& topic) {
    const gfx::Size picture = topicPictureSize(topic);
    return picture.height + topicDescriptionHeight(topic, picture.width) + 15;
}

double HomeTopicTableVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // Any row 0 gets the title height, even in a section outside the current list.
    if (indexPath.row == 0) return kTitleRowHeight;
    if (indexPath.section < 0 || static_cast<size_t>(indexPath.section) >= listTopicTitle.size()) return 0;
    auto it = listTopicForTableView.find(listTopicTitle[static_cast<size_t>(indexPath.section)]);
    // Row 0 was handled above, so row − 1 below is at least 0.
    if (it == listTopicForTableView.end() || static_cast<size_t>(indexPath.row) > it->second.size()) return 0;
    return topicRowHeight(*it->second[static_cast<size_t>(indexPath.row - 1)]);
}

void HomeTopicTableVC::showTopicDetail(UITapGestureRecognizerForTopicDetail& recognizer) {
    auto nav = navigationController();
    auto theme = ui::ScreenRegistry::shared().make("Secondary", "zpThemeDetailNewVC");
    // Nothing opens when there is no navigation controller or the registry made no screen.
    if (!nav || !theme) return;
    // The theme screen receives the id by key-value coding under "theme_id" as a 64-bit integer.
    ui::setValueForKey(theme.get(), "theme_id", int64_t{recognizer.theme_id});
    theme->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(theme, true);
}
