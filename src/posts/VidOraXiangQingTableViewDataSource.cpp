/*
 * Turns post detail pages into table sections and cells. updateDataSoureBegin clears every list
 * and rebuilds the section order for the current order (iACS_). A non-zero order puts every latest
 * comment in one list. Zero splits them into featured, hot and the rest of the latest, dropping
 * any already featured or hot. updateDataSoureAgain only appends to the last list. Every table
 * callback reads currentSections(): row 0 of section 0 is the post cell when Article leads, other
 * rows map to comment records through listOf, and cell taps go to the host held weakly in
 * pParentVC_.
 */
#include "posts/VidOraXiangQingTableViewDataSource.h"

#include <nlohmann/json.hpp>

#include "kit/ColorHex.h"
#include "kit/PicAndNumButton.h"
#include "kit/VidOraXiangQingUIButton.h"
#include "kit/ZingboFont.h"
#include "model/VidOraXiangQingCellData.h"
#include "model/VidoraAndShareData.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ScreenRegistry.h"
#include "posts/CommentRecords.h"
#include "posts/PostRowHeightCache.h"
#include "posts/PostTapCarriers.h"
#include "posts/ThemeDetailCell.h"
#include "posts/VidOraXiangQingHost.h"
#include "posts/VidOraXiangQingTableViewCell.h"
#include "posts/VidOraXiangQingTextView.h"
#include "posts/VidOraXiangQingUITapGestureRecognizer.h"

namespace {

// Replaces the recognisers of type T on `view` by `recognizer`.
template <class T>
void replaceRecognizer(ui::View& view, const std::shared_ptr<T>& recognizer) {
    // Collected first and removed afterwards, so the recogniser list is not changed while it is
    // being walked.
    std::vector<const ui::GestureRecognizer*> old;
    for (auto& g : view.gestureRecognizers()) {
        if (dynamic_cast<const T*>(g.get())) old.push_back(g.get());
    }
    for (auto* g : old) view.removeGestureRecognizer(g);
    // Every old one of type T is gone first, so a reused cell ends with exactly one recogniser of
    // that type.
    view.addGestureRecognizer(recognizer);
}

}  // namespace

VidOraXiangQingTableViewDataSource::VidOraXiangQingTableViewDataSource() = default;
VidOraXiangQingTableViewDataSource::~VidOraXiangQingTableViewDataSource() = default;

void VidOraXiangQingTableViewDataSource::processShenHuiFu(std::shared_ptr<VidOraXiangQingCellData> featured) {
    // Only a record with a positive comment id is kept; null or an id ≤ 0 leaves the featured
    // section out.
    if (featured && featured->iCommentA_ID > 0) arrayShenHuiFu.push_back(std::move(featured));
}

// A linear scan of both lists, so filtering n latest comments costs n × (featured + hot)
// comparisons.
bool VidOraXiangQingTableViewDataSource::isFeaturedOrHot(int64_t id) const {
    for (auto& r : arrayShenHuiFu) {
        if (r->iCommentA_ID == id) return true;
    }
    for (auto& r : arrayReDian) {
        if (r->iCommentA_ID == id) return true;
    }
    return false;
}

void VidOraXiangQingTableViewDataSource::processNornal(std::vector<std::shared_ptr<VidOraXiangQingCellData>> latest) {
    for (auto& record : latest) {
        // Comments already shown as featured or hot are skipped. For example, hot ids {7} and
        // latest ids {5, 7, 9} leave 5 and 9.
        if (!isFeaturedOrHot(record->iCommentA_ID)) arrayNomal.push_back(std::move(record));
    }
}

void VidOraXiangQingTableViewDataSource::updateDataSoureBegin(posts::PostDetailPage page) {
    arrayArticle.clear();
    array0.clear();
    arrayShenHuiFu.clear();
    arrayReDian.clear();
    arrayNomal.clear();
    array1.clear();
    arrayList.clear();
    // Pushed even when the page's post pointer is null, so arrayArticle holds exactly one entry
    // and the Article section is always listed first.
    arrayArticle.push_back(std::move(page.article));
    // Both section lists were cleared above and only the current order's list is rebuilt, so
    // switching the order needs a new first page before sections reappear.
    if (iACS_ != 0) {
        arrayList = std::move(page.comments.latest);
        if (!arrayArticle.empty()) array1.push_back(Section::Article);
        if (!arrayList.empty()) array1.push_back(Section::List);
    } else {
        processShenHuiFu(std::move(page.comments.featured));
        arrayReDian = std::move(page.comments.hot);
        processNornal(std::move(page.comments.latest));
        if (!arrayArticle.empty()) array0.push_back(Section::Article);
        // A section is listed only when it has rows, so indices shift. For example, with no
        // featured and no hot comments, section 1 is the latest list.
        if (!arrayShenHuiFu.empty()) array0.push_back(Section::ShenHuiFu);
        if (!arrayReDian.empty()) array0.push_back(Section::ReDian);
        if (!arrayNomal.empty()) array0.push_back(Section::Nomal);
    }
    // Shown in the header of the last section.
    strCountComment = std::move(page.commentCount);
}

void VidOraXiangQingTableViewDataSource::updateDataSoureAgain(posts::PostDetailPage page) {
    // A page that brings the first comments of a list opens its section, so they show.
    if (iACS_ != 0) {
        // Appended at the end, so earlier rows keep their index paths.
        for (auto& record : page.comments.latest) arrayList.push_back(std::move(record));
        // An empty array1 means no first page has been applied; no section is added then.
        if (!arrayList.empty() && !array1.empty() &&
            std::find(array1.begin(), array1.end(), Section::List) == array1.end()) {
            array1.push_back(Section::List);
        }
    } else {
        // Filtered against the featured and hot lists like the first page.
        processNornal(std::move(page.comments.latest));
        if (!arrayNomal.empty() && !array0.empty() &&
            std::find(array0.begin(), array0.end(), Section::Nomal) == array0.end()) {
            array0.push_back(Section::Nomal);
        }
    }
}

// Returns null for Article, which has no comment list; callers treat null as the post row.
const std::vector<std::shared_ptr<VidOraXiangQingCellData>>* VidOraXiangQingTableViewDataSource::listOf(
    Section section) const {
    switch (section) {
        case Section::ShenHuiFu: return &arrayShenHuiFu;
        case Section::ReDian: return &arrayReDian;
        case Section::Nomal: return &arrayNomal;
        case Section::List: return &arrayList;
        case Section::Article: return nullptr;
    }
    // Reached only by an enum value outside the listed cases.
    return nullptr;
}

size_t VidOraXiangQingTableViewDataSource::sectionLength(Section section) const {
    if (section == Section::Article) return arrayArticle.size();
    // Article is handled above because listOf returns null for it.
    return listOf(section)->size();
}

std::shared_ptr<VidOraXiangQingCellData> VidOraXiangQingTableViewDataSource::getData(const ui::IndexPath& ip) const {
    const auto& sections = currentSections();
    // Out-of-range sections and negative rows give null instead of indexing.
    if (ip.section < 0 || static_cast<size_t>(ip.section) >= sections.size() || ip.row < 0) return nullptr;
    const auto* list = listOf(sections[static_cast<size_t>(ip.section)]);
    if (!list || static_cast<size_t>(ip.row) >= list->size()) return nullptr;
    return (*list)[static_cast<size_t>(ip.row)];
}

long VidOraXiangQingTableViewDataSource::numberOfSectionsInTableView(ui::TableView&) {
    return static_cast<long>(currentSections().size());
}

long VidOraXiangQingTableViewDataSource::numberOfRowsInSection(ui::TableView&, long section) {
    const auto& sections = currentSections();
    if (section < 0 || static_cast<size_t>(section) >= sections.size()) return 0;
    return static_cast<long>(sectionLength(sections[static_cast<size_t>(section)]));
}

std::shared_ptr<ui::TableViewCell> VidOraXiangQingTableViewDataSource::cellForRowAtIndexPath(ui::TableView& table,
                                                                                         const ui::IndexPath& ip) {
    const auto& sections = currentSections();
    // The post cell only when Article leads; otherwise row 0 of section 0 is a comment.
    const bool postRow = ip.section == 0 && ip.row == 0 && !sections.empty() && sections[0] == Section::Article;
    if (postRow) {
        auto cell = std::dynamic_pointer_cast<ThemeDetailCell>(
            table.dequeueReusableCellWithIdentifier(ThemeDetailCell::kReuseIdentifier));
        // A reusable cell first, then one from the interface file, then one built in code.
        if (!cell) cell = ui::ScreenRegistry::shared().lastTopLevelObject<ThemeDetailCell>(ThemeDetailCell::kInterfaceFile);
        if (!cell) cell = std::make_shared<ThemeDetailCell>();
        // Passed as a weak delegate, so the cell does not keep the host alive.
        cell->setThemeDetail_pvc(std::weak_ptr<ThemeDetailCellDelegate>(pParentVC_.lock()));
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        const auto& post = arrayArticle.front();
        cell->setVidOraAndShareData(post);
        cell->moreBtn2->setImage({}, ui::ControlStateNormal);
        auto& more = *cell->moreBtn;
        // A black-listed author gets the delete icon with no title and no border. Otherwise the
        // button shows the follow title, grey when already following and red when not, with a 1-pt
        // border.
        if (post->is_in_blacklist != 0) {
            more.setTitle(std::string(), ui::ControlStateNormal);
            more.setImage(gfx::Image::named("blackListDeleteIcon.png"), ui::ControlStateNormal);
            more.layer()->setBorderWidth(0);
        } else {
            more.setImage({}, ui::ControlStateNormal);
            const bool following = post->is_friend != 0;
            more.setTitle(std::string(following ? "已关注" : "关注"), ui::ControlStateNormal);
            more.setTitleColor(following ? colorWithHex(0x595757) : gfx::Color::fromRGB255(247, 114, 110),
                               ui::ControlStateNormal);
            more.layer()->setBorderWidth(1);
        }
        more.layer()->setCornerRadius(3);
        more.layer()->setBorderColor(colorWithHex(0xEFEFEF));
        more.setClipsToBounds(true);
        // The 12-pt app font in both orders, so the follow button reads the same after a switch.
        more.titleLabel()->setFont(getFont(3));
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<VidOraXiangQingTableViewCell>(
        table.dequeueReusableCellWithIdentifier(VidOraXiangQingTableViewCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<VidOraXiangQingTableViewCell>();
    auto record = getData(ip);
    cell->setData(record);
    // Captured weakly in every handler below, so the cell's recognisers and targets do not keep
    // the screen alive.
    const std::weak_ptr<VidOraXiangQingHost> host = pParentVC_;
    auto middle = std::make_shared<VidOraXiangQingUITapGestureRecognizer>([host](ui::GestureRecognizer& g) {
        if (auto h = host.lock()) h->tapCellMiddleView(static_cast<VidOraXiangQingUITapGestureRecognizer&>(g));
    });
    // Lets the host tell which row's quoted line was tapped.
    middle->setIndexPath(ip);
    replaceRecognizer(*cell->viewMiddle, middle);
    // Old targets are removed first; otherwise a reused cell would call the host once for every
    // time it had been configured.
    cell->btnPrize->removeAllTargets();
    cell->btnPrize->indexPaht = ip;
    cell->btnPrize->addTarget(ui::ControlEventTouchUpInside, [host](ui::Control& sender) {
        if (auto h = host.lock()) h->btnEventPrize(static_cast<VidOraXiangQingUIButton&>(sender));
    });
    auto author = std::make_shared<TapAuthor>([host](ui::GestureRecognizer& g) {
        if (auto h = host.lock()) h->tapAuthorAction(static_cast<TapAuthor&>(g));
    });
    // 0 when the row has no record.
    author->user_id = record ? record->iUserA_ID : 0;
    replaceRecognizer(*cell->imgAuthor, author);
    cell->imgAuthor->setUserInteractionEnabled(true);
    // Used by the text view's double tap to reload this row.
    cell->labUserAComment->indexPath = ip;
    return cell;
}

double VidOraXiangQingTableViewDataSource::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
    const auto& sections = currentSections();
    if (ip.section == 0 && ip.row == 0 && !sections.empty() && sections[0] == Section::Article) {
        // The post row's height comes from a shared cache keyed by the post.
        return PostRowHeightCache::shared().height(*arrayArticle.front());
    }
    // One offscreen cell, made once and reused, measures every comment row, because setData sets
    // its frame height to the row height.
    if (!measuringRow_) measuringRow_ = std::make_shared<VidOraXiangQingTableViewCell>();
    measuringRow_->setData(getData(ip));
    return measuringRow_->frame().height();
}

double VidOraXiangQingTableViewDataSource::heightForHeaderInSection(ui::TableView& table, long section) {
    // The first section gets kInvisibleHeight (0.01).
    if (section == 0) return kInvisibleHeight;
    // Only the last section gets the 36-pt header. For example, with 3 sections, section 2 gets 36
    // and section 1 gets 10.
    if (section + 1 == numberOfSectionsInTableView(table)) return 36;
    return 10;
}

double VidOraXiangQingTableViewDataSource::heightForFooterInSection(ui::TableView&, long) { return kInvisibleHeight; }

std::shared_ptr<ui::View> VidOraXiangQingTableViewDataSource::viewForHeaderInSection(ui::TableView& table,
                                                                                     long section) {
    // The same condition as the 36-pt height, so the label appears exactly where that height was
    // given.
    if (section != 0 && section + 1 == numberOfSectionsInTableView(table)) {
        auto label = std::make_shared<ui::Label>(gfx::Rect(0, 0, ui::Device::screenSize().width, 36));
        label->setTextAlignment(gfx::TextAlignment::Left);
        label->setFont(gfx::Font::system(12));
        label->setTextColor(colorWithHex(0x898989));
        label->setText("       最新评论（" + strCountComment + "）");
        // Pinned at the top while the comments pass under it: it covers them in the table's colour.
        label->setBackgroundColor(table.backgroundColor());
        return label;
    }
    // Every other section gets a clear, empty header view.
    auto empty = std::make_shared<ui::View>();
    empty->setBackgroundColor(gfx::Color::clear());
    return empty;
}
