/*
 * Provides the table plumbing for screens that list first-generation posts. Each post is one
 * section, and each row is a kind from 0 to 10 that indexes kFirstGenRowIds. rowKindsOfPosts
 * computes every section's kind list once, from the post's row mask plus any screen bits.
 * rowCountOf, kindAt, sharedRowHeight and fillRow then read those lists for the data-source calls.
 * tableRowMetrics binds the width-dependent line counts, while wire and attachAuthorTap replace
 * earlier handlers so reused rows do not collect several.
 */
#include "posts/FirstGenPostRows.h"

#include "kit/UITapGestureRecognizerForUser.h"
#include "model/LegacyRecords.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "posts/ZPSubLayerCells.h"

namespace first_gen_post {

namespace {

// The array index is the kind. Kinds 5–9 all use the comment cell, one per shown comment, and kind
// − 5 gives the comment index 0–4.
const char* const kFirstGenRowIds[] = {ZPSubLayerEliteMainCell::kReuseIdentifier, ZPSubLayerTopicCell::kReuseIdentifier,
                                       ZPSubLayerThemeCell::kReuseIdentifier,     ZPSubLayerControlCell::kReuseIdentifier,
                                       ZPSubLayerLikedCell::kReuseIdentifier,     ZPSubLayerCommentCell::kReuseIdentifier,
                                       ZPSubLayerCommentCell::kReuseIdentifier,   ZPSubLayerCommentCell::kReuseIdentifier,
                                       ZPSubLayerCommentCell::kReuseIdentifier,   ZPSubLayerCommentCell::kReuseIdentifier,
                                       ZPSubLayerLinkingCell::kReuseIdentifier};

}  // namespace

// Each class is registered once; kinds 5–9 share one identifier, so a single registration covers
// all of them.
void registerRowClasses(ui::TableView& table) {
    table.registerClass<ZPSubLayerEliteMainCell>(ZPSubLayerEliteMainCell::kReuseIdentifier);
    table.registerClass<ZPSubLayerTopicCell>(ZPSubLayerTopicCell::kReuseIdentifier);
    table.registerClass<ZPSubLayerThemeCell>(ZPSubLayerThemeCell::kReuseIdentifier);
    table.registerClass<ZPSubLayerControlCell>(ZPSubLayerControlCell::kReuseIdentifier);
    table.registerClass<ZPSubLayerLikedCell>(ZPSubLayerLikedCell::kReuseIdentifier);
    table.registerClass<ZPSubLayerCommentCell>(ZPSubLayerCommentCell::kReuseIdentifier);
    table.registerClass<ZPSubLayerLinkingCell>(ZPSubLayerLinkingCell::kReuseIdentifier);
}

const char* rowIdentifier(int kind) {
    // An out-of-range kind gives "" instead of reading past the array.
    if (kind < 0 || kind >= static_cast<int>(std::size(kFirstGenRowIds))) return "";
    return kFirstGenRowIds[kind];
}

std::vector<std::vector<int>> rowKindsOfPosts(const std::vector<std::shared_ptr<Result>>& posts,
                                              const std::function<unsigned(long section)>& extraBits) {
    std::vector<std::vector<int>> kinds;
    kinds.reserve(posts.size());
    for (size_t i = 0; i < posts.size(); ++i) {
        unsigned mask = ZPSubLayerCell::postRowMask(posts[i].get());
        // The screen's bits for the section are ORed in before the mask is turned into kinds.
        if (extraBits) mask |= extraBits(static_cast<long>(i));
        kinds.push_back(ZPSubLayerCell::rowKindsOfMask(mask));
    }
    return kinds;
}

long rowCountOf(const std::vector<std::vector<int>>& kinds, long section) {
    // An unknown section gives 0 rows, and kindAt relies on this to bounds-check the row as well.
    if (section < 0 || static_cast<size_t>(section) >= kinds.size()) return 0;
    return static_cast<long>(kinds[static_cast<size_t>(section)].size());
}

std::optional<int> kindAt(const std::vector<std::vector<int>>& kinds, long section, long row) {
    if (row < 0 || row >= rowCountOf(kinds, section)) return std::nullopt;
    return kinds[static_cast<size_t>(section)][static_cast<size_t>(row)];
}

double sharedRowHeight(int kind, const Result& post, const RowMetrics& metrics) {
    switch (kind) {
        // For example, a 375-pt view gives the main row 445. Kind 2 with 3 lines gives 3 × 19.5 +
        // 9 = 67.5.
        case 0: return metrics.viewWidth + 70;
        case 1: return 29;
        case 2: return static_cast<double>(metrics.descriptionLines(post.xx_description.stringValue())) * 19.5 + 9;
        case 3: return 36;
        case 4: return 42;
        case 10: return metrics.showAllHeight;
        default: break;
    }
    if (kind >= 5 && kind <= 9) {
        const long lines = metrics.commentLines(ZPSubLayerCommentCell::contentOfCommentWithResult(post, kind - 5));
        // For example, a comment of 2 lines gives 9 × 2 + 12 = 30.
        return static_cast<double>(9 * lines + 12);
    }
    // Any kind not handled above gets height 0.
    return 0;
}

long descriptionLineCount(const std::string& text, double tableWidth) {
    // Descriptions are measured at the table width minus 24 with the theme attributes; comments at
    // the table width minus 12 with the comment attributes.
    return ZPSubLayerCell::lineCount(text, "多谢", tableWidth - 24, ZPSubLayerThemeCell::themeStringAttributes());
}

long commentLineCount(const std::string& text, double tableWidth) {
    return ZPSubLayerCell::lineCount(text, " ", tableWidth - 12, ZPSubLayerCommentCell::commentStringAttributes());
}

RowMetrics tableRowMetrics(double viewWidth, double tableWidth, double showAllHeight) {
    RowMetrics metrics;
    metrics.viewWidth = viewWidth;
    metrics.showAllHeight = showAllHeight;
    // The widths are captured by value, so a metrics value stays tied to the widths it was made
    // with; a new width needs new metrics.
    metrics.descriptionLines = [tableWidth](const std::string& text) { return descriptionLineCount(text, tableWidth); };
    metrics.commentLines = [tableWidth](const std::string& text) { return commentLineCount(text, tableWidth); };
    return metrics;
}

void fillRow(ZPSubLayerCell& row, const Result& post, int kind, long section, const std::shared_ptr<ui::ViewController>& host) {
    // The default main-row fill hides the download button and turns on the date display.
    fillRow(row, post, kind, section, host, [](ZPSubLayerEliteMainCell& main) {
        main.downloadBtn->setHidden(true);
        main.setDisplayDateTime(true);
    });
}

void fillRow(ZPSubLayerCell& row, const Result& post, int kind, long section, const std::shared_ptr<ui::ViewController>& host,
             const std::function<void(ZPSubLayerEliteMainCell&)>& fillMain) {
    // A liked cell gets the host only when it has none yet, so a reused cell keeps its first host.
    // A comment cell is configured with index kind − 5 before the general configuration runs.
    if (auto* main = dynamic_cast<ZPSubLayerEliteMainCell*>(&row); main && fillMain) fillMain(*main);
    if (auto* liked = dynamic_cast<ZPSubLayerLikedCell*>(&row); liked && !liked->superVC()) liked->setSuperViewController(host);
    if (auto* comment = dynamic_cast<ZPSubLayerCommentCell*>(&row); comment && kind >= 5 && kind <= 9) {
        comment->cellConfigurationWithResult(post, kind - 5);
    }
    row.setAccessoryType(ui::TableViewCellAccessoryType::None);
    row.setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    row.cellConfigurationWithResult(post);
    // The section goes into the tags so a button can find its post.
    row.changeTags(static_cast<int64_t>(section));
}

void attachAuthorTap(ZPSubLayerEliteMainCell& main, int64_t authorId, std::function<void(UITapGestureRecognizerForUser&)> onTap) {
    // The recognizer list is copied so removal does not disturb the loop. Only
    // UITapGestureRecognizerForUser taps are removed, which keeps a reused portrait to a single
    // tap; other recognizers stay.
    for (auto recognizer : std::vector(main.portraitIMG->gestureRecognizers())) {
        if (dynamic_cast<UITapGestureRecognizerForUser*>(recognizer.get())) main.portraitIMG->removeGestureRecognizer(recognizer.get());
    }
    auto tap = std::make_shared<UITapGestureRecognizerForUser>([onTap = std::move(onTap)](ui::GestureRecognizer& g) {
        // The handler casts back so onTap can read user_id.
        auto* user = dynamic_cast<UITapGestureRecognizerForUser*>(&g);
        if (user && onTap) onTap(*user);
    });
    tap->user_id = authorId;
    main.portraitIMG->setUserInteractionEnabled(true);
    main.portraitIMG->addGestureRecognizer(tap);
}

void wire(ui::Button& button, std::function<void(ui::Control&)> action, const char* name) {
    // All earlier targets are dropped, so a reused button keeps exactly one action.
    button.removeAllTargets();
    button.addTarget(ui::ControlEventTouchUpInside, std::move(action), name);
}

RefreshControls installRefresh(ui::TableView& table, std::function<void()> onHeader, std::function<void()> onFooter) {
    RefreshControls controls;
    controls.header = std::make_shared<ui::RefreshHeader>(std::move(onHeader));
    controls.header->setTitle("下拉刷新", ui::RefreshState::Idle);
    controls.header->setTitle("释放刷新", ui::RefreshState::Pulling);
    controls.header->setTitle("加载中", ui::RefreshState::Refreshing);
    controls.header->lastUpdatedTimeLabel()->setHidden(true);
    controls.header->stateLabel()->setFont(gfx::Font::system(14));
    ui::setRefreshHeader(table, controls.header);
    controls.footer = std::make_shared<ui::RefreshAutoFooter>(std::move(onFooter));
    // The footer shows no title when idle and hides its refreshing title.
    controls.footer->setTitle("", ui::RefreshState::Idle);
    controls.footer->setRefreshingTitleHidden(true);
    ui::setRefreshFooter(table, controls.footer);
    // Both controls are returned so the screen can reach them later.
    return controls;
}

}  // namespace first_gen_post
