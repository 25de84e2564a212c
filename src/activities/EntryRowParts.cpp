/*
 * Builds and fills the parts that entry rows share: measuring helpers, the author block, the
 * description block and picture views with their tap carriers. The add functions create the views
 * and hand them back through out-parameters so the row can keep them. The fill functions then set
 * content on each reuse. fillEntryAuthor swaps its tap recognizer for a new one and returns it, so
 * the caller can pass it back as `previous` next time. entryRowPictureHeight serves both the
 * height rule and the layout, which differ only in what an empty block measures.
 */
#include "activities/EntryRowParts.h"

#include <nlohmann/json.hpp>

#include "kit/ColorHex.h"
#include "kit/Helper.h"
#include "kit/ZingboFont.h"
#include "model/WorkDetailData.h"
#include "platform/gfx/AttributedString.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/WebImage.h"
#include "posts/PostTapCarriers.h"

namespace activities {

// Rows are measured against the full screen width, not the table's own width.
double entryRowWidth() { return ui::Device::screenSize().width; }

double entryRowTextHeight(const std::string& text, const gfx::Font& font, double width) {
    return gfx::TextMeasurer::current()->boundingSize(text, font, width).height;
}

void removeAllSubviews(ui::View& view) {
    // The list is copied first because removing each subview changes the view's own list while it
    // is being walked.
    const auto subviews = view.subviews();
    for (const auto& v : subviews) v->removeFromSuperview();
}

const nlohmann::json& entryRowCategory(const WorkDetailData& e, size_t i) {
    // A static null value lets the function return a reference even when hd_info is missing, is
    // not an array, or the index is past its end.
    static const nlohmann::json none;
    if (!e.hd_info || !e.hd_info->is_array() || i >= e.hd_info->size()) return none;
    return (*e.hd_info)[i];
}

double entryRowPictureHeight(const WorkDetailData& e, double w, bool forRule) {
    const double nothing = forRule ? 0.1 : 0;
    // With w = 375, type 4 gives 315. Type 6 with one picture gives 236.25 for overSize 0 or -1,
    // and about 147.66 for overSize 1. Other types give `nothing`, which is 0.1 for the rule and 0
    // for layout.
    if (e.type == 4) return w - 60;
    if (e.type != 6) return nothing;
    const int64_t n = e.file_count;
    // No files gives 0.1 whether or not forRule is set.
    if (n == 0) return 0.1;
    if (n == 1) {
        if (e.picList.empty()) return nothing;
        switch (e.picList.front()->overSize) {
        case 0:
        case -1: return (w - 60) * 0.75;
        case 1: return (w - 60) * 0.75 * 0.625;
        default: return nothing;
        }
    }
    // Pictures sit three to a row: (n-1)/3+1 rows of side (w-74)/3, plus (7n-7)/3 in integer
    // division. For n = 4 and w = 375 that is 2 rows of about 100.33 plus 7, about 207.67. A
    // negative count falls through to `nothing`.
    if (n > 1) return (w - 74) / 3 * static_cast<double>((n - 1) / 3 + 1) + static_cast<double>((7 * n - 7) / 3);
    return nothing;
}

void addLongPictureMark(ui::ImageView& picture) {
    const gfx::Rect b = picture.bounds();
    // The 25×15 mark is placed from the picture's current bounds, so the picture needs its final
    // frame before this call.
    auto mark = std::make_shared<ui::ImageView>(gfx::Rect{b.width() - 25, b.height() - 15, 25, 15});
    mark->setImage(gfx::Image::named("long_image.png"));
    picture.addSubview(mark);
}

void addEntryRowAuthorViews(ui::View& content, const gfx::Rect& portraitFrame, std::shared_ptr<ui::View>& back,
                            std::shared_ptr<ui::View>& author, std::shared_ptr<ui::ImageView>& portrait,
                            std::shared_ptr<ui::Label>& name, std::shared_ptr<ui::Label>& time) {
    back = std::make_shared<ui::View>();
    back->setBackgroundColor(gfx::Color::white());
    content.addSubview(back);
    author = std::make_shared<ui::View>();
    content.addSubview(author);
    portrait = std::make_shared<ui::ImageView>(portraitFrame);
    portrait->setContentMode(ui::ContentMode::ScaleAspectFill);
    author->addSubview(portrait);
    name = std::make_shared<ui::Label>();
    name->setFont(getFont(2));
    name->setTextColor(colorWithHex(0x595757));
    author->addSubview(name);
    time = std::make_shared<ui::Label>();
    time->setFont(gfx::Font::system(11));
    time->setTextColor(colorWithHex(0xB5B5B6));
    author->addSubview(time);
}

void addEntryRowBodyViews(ui::View& content, std::shared_ptr<ui::View>& description,
                          std::shared_ptr<ui::Label>& descriptionLabel, std::shared_ptr<ui::View>& pictures) {
    description = std::make_shared<ui::View>();
    content.addSubview(description);
    descriptionLabel = std::make_shared<ui::Label>();
    descriptionLabel->setNumberOfLines(0);
    description->addSubview(descriptionLabel);
    pictures = std::make_shared<ui::View>();
    content.addSubview(pictures);
}

std::shared_ptr<TapAuthor> fillEntryAuthor(const WorkDetailData& e, ui::ImageView& portrait, ui::Label& name,
                                           ui::Label& time, const std::shared_ptr<TapAuthor>& previous,
                                           std::function<void(TapAuthor&)> onTap,
                                           std::weak_ptr<ui::GestureRecognizerDelegate> delegate) {
    ui::setImageWithURL(portrait, e.path_square.value_or(""), gfx::Image{});
    // Half the portrait's current width as the radius makes a square portrait round.
    Helper::setLayerCornerRadius(&portrait, portrait.bounds().width() / 2);
    name.setText(e.nickName.value_or(""));
    time.setText(Helper::handleTime(e.create_time.value_or("")));
    portrait.setUserInteractionEnabled(true);
    // Removing the old recognizer first keeps a reused row from gathering one tap per fill.
    if (previous) portrait.removeGestureRecognizer(previous.get());
    auto tap = std::make_shared<TapAuthor>([onTap = std::move(onTap)](ui::GestureRecognizer& g) {
        // The empty check lets callers pass no handler, and the cast holds because this closure
        // only ever belongs to this TapAuthor.
        if (onTap) onTap(static_cast<TapAuthor&>(g));
    });
    tap->user_id = e.user_id_art;
    tap->setDelegate(std::move(delegate));
    portrait.addGestureRecognizer(tap);
    return tap;
}

void fillEntryDescription(ui::Label& label, const WorkDetailData& e, double w, double& labelHeight, double& partHeight) {
    if (e.description_art && !e.description_art->empty()) {
        const double h = entryRowTextHeight(*e.description_art, getFont(1), w - 60);
        label.setAttributedText(gfx::AttributedString(*e.description_art, getFont(1), gfx::Color::black()));
        // The label is 13 shorter than its part: h = 40 gives a label of 42 and a part of 55.
        labelHeight = h + 15 - 13;
        partHeight = h + 15;
    } else {
        label.setAttributedText(std::nullopt);
        labelHeight = 0.1;
        partHeight = 0.1;
    }
}

std::shared_ptr<ui::ImageView> addEntryPicture(ui::View& parent, const WorkDetailData& data,
                                               const std::shared_ptr<WorkDetailData>& record, size_t index,
                                               const gfx::Rect& frame, std::function<void(PicDetailAllOfScreenTap&)> onTap) {
    auto image = std::make_shared<ui::ImageView>(frame);
    // `index` must lie inside picList, since operator[] is not bounds-checked.
    const auto& picture = data.picList[index];
    ui::setImageWithURL(*image, picture->path_t.value_or(""), gfx::Image{});
    image->setUserInteractionEnabled(true);
    auto tap = std::make_shared<PicDetailAllOfScreenTap>([onTap = std::move(onTap)](ui::GestureRecognizer& g) {
        if (onTap) onTap(static_cast<PicDetailAllOfScreenTap&>(g));
    });
    tap->picDetailData = picture;
    tap->workDetailData = record;
    // The viewer screen subtracts kFirstPicture again to get a zero-based page.
    tap->num = PicDetailAllOfScreenTap::kFirstPicture + static_cast<int64_t>(index);
    image->addGestureRecognizer(tap);
    parent.addSubview(image);
    return image;
}

}  // namespace activities
