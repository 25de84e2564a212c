#include "activities/EndRewardWorksTableViewCell.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "kit/ColorHex.h"
#include "kit/Helper.h"
#include "kit/PicAndNumButton.h"
#include "kit/ZingboFont.h"
#include "model/WorkDetailData.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Text.h"
#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/WebImage.h"
#include "posts/PostTapCarriers.h"

namespace {

double rewardRowWidth() { return ui::Device::screenSize().width; }

double rewardRowMeasure(const std::string& text, double width) {
    return gfx::TextMeasurer::current()->boundingSize(text, getFont(1), width).height;
}

gfx::Size rewardRowOneLine(const std::string& text) {
    return gfx::TextMeasurer::current()->boundingSize(text, gfx::Font::system(13), 1e9, 1);
}

bool rewardRowHasText(const std::optional<std::string>& text) { return text && !text->empty(); }

const nlohmann::json* rewardRowFirstRemark(const WorkDetailData& e) {
    if (!e.c_list || !e.c_list->is_array() || e.c_list->empty()) return nullptr;
    return &(*e.c_list)[0];
}

// The three categories the row shows; a short list gives empty ones at 0.
const nlohmann::json& rewardRowCategory(const WorkDetailData& e, size_t i) {
    static const nlohmann::json none;
    if (!e.hd_info || !e.hd_info->is_array() || i >= e.hd_info->size()) return none;
    return (*e.hd_info)[i];
}

double rewardRowPictures(const WorkDetailData& e, double w) {
    if (e.type == 4) return w - 60;
    if (e.type != 6) return 0.1;
    const int64_t n = e.file_count;
    if (n == 1) {
        if (e.picList.empty()) return 0.1;
        switch (e.picList.front()->overSize) {
        case 0:
        case -1: return (w - 60) * 0.75;
        case 1: return (w - 60) * 0.75 * 0.625;
        default: return 0.1;
        }
    }
    if (n != 0) return (w - 74) / 3 * static_cast<double>((n - 1) / 3 + 1) + static_cast<double>((7 * n - 7) / 3);
    return 0.1;
}

void rewardRowEmpty(ui::View& view) {
    const auto subviews = view.subviews();
    for (const auto& v : subviews) v->removeFromSuperview();
}

}  // namespace

EndRewardWorksTableViewCell::EndRewardWorksTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    backView = std::make_shared<ui::View>();
    backView->setBackgroundColor(gfx::Color::white());
    contentView()->addSubview(backView);
    authorView = std::make_shared<ui::View>();
    contentView()->addSubview(authorView);
    authorImageView = std::make_shared<ui::ImageView>(gfx::Rect{15, 15, 40, 40});
    authorImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    authorView->addSubview(authorImageView);
    authorName = std::make_shared<ui::Label>();
    authorName->setFont(getFont(2));
    authorName->setTextColor(colorWithHex(0x595757));
    authorView->addSubview(authorName);
    createTime = std::make_shared<ui::Label>();
    createTime->setFont(gfx::Font::system(11));
    createTime->setTextColor(colorWithHex(0xB5B5B6));
    authorView->addSubview(createTime);
    rewardLabel = std::make_shared<ui::Label>();
    rewardLabel->setFont(gfx::Font::system(14));
    rewardLabel->setTextColor(colorWithHex(0xF57B6E));
    authorView->addSubview(rewardLabel);
    descriptionView = std::make_shared<ui::View>();
    contentView()->addSubview(descriptionView);
    descriptionLabel = std::make_shared<ui::Label>();
    descriptionLabel->setNumberOfLines(0);
    descriptionView->addSubview(descriptionLabel);
    picBackView = std::make_shared<ui::View>();
    contentView()->addSubview(picBackView);
    lineView = std::make_shared<ui::View>();
    lineView->setBackgroundColor(colorWithHex(0xEFEFF4));
    contentView()->addSubview(lineView);
    buttonView = std::make_shared<ui::View>();
    contentView()->addSubview(buttonView);
    remarkView = std::make_shared<ui::View>();
    contentView()->addSubview(remarkView);
}

EndRewardWorksTableViewCell::~EndRewardWorksTableViewCell() = default;

double EndRewardWorksTableViewCell::getCellHeight(ui::TableView*, const WorkDetailData& e) {
    const double w = rewardRowWidth();
    const double a = rewardRowHasText(e.description_art) ? rewardRowMeasure(*e.description_art, w - 60) + 15 + 90 : 90.1;
    const double p = rewardRowPictures(e, w);
    double d = 0.1;
    if (const nlohmann::json* first = rewardRowFirstRemark(e)) {
        const std::string t = "  " + base::stringValue(*first, "givers_content");
        const double c = base::utf16Length(t) > 9 ? rewardRowMeasure(t, w - 100) : rewardRowOneLine(t).height + 10;
        d = c + 15 + 35 + 5 + 15;
    }
    return a + p + 0.1 + 48 + d;
}

std::shared_ptr<ui::ImageView> EndRewardWorksTableViewCell::pictureView(size_t index, const gfx::Rect& frame) {
    auto image = std::make_shared<ui::ImageView>(frame);
    const auto& picture = data_->picList[index];
    ui::setImageWithURL(*image, picture->path_t.value_or(""));
    image->setUserInteractionEnabled(true);
    std::weak_ptr<EndRewardWorksHost> host = themeDetail_pvc;
    auto tap = std::make_shared<PicDetailAllOfScreenTap>([host](ui::GestureRecognizer& g) {
        if (auto h = host.lock()) h->showPicOfAllScreen(static_cast<PicDetailAllOfScreenTap&>(g));
    });
    tap->picDetailData = picture;
    tap->workDetailData = data_;
    tap->num = PicDetailAllOfScreenTap::kFirstPicture + static_cast<int64_t>(index);
    image->addGestureRecognizer(tap);
    picBackView->addSubview(image);
    if (data_->type == 6) {
        image->setContentMode(ui::ContentMode::ScaleAspectFill);
        image->setClipsToBounds(true);
        const int64_t over = picture->overSize;
        if (over == 1 || over == -1) {
            auto mark = std::make_shared<ui::ImageView>(gfx::Rect{frame.width() - 25, frame.height() - 15, 25, 15});
            mark->setImage(gfx::Image::named("long_image.png"));
            image->addSubview(mark);
        }
    }
    return image;
}

void EndRewardWorksTableViewCell::setRewardListCellData(const std::shared_ptr<WorkDetailData>& data) {
    data_ = data;
    if (!data) return;
    const WorkDetailData& e = *data;
    const double w = rewardRowWidth();
    std::weak_ptr<EndRewardWorksHost> host = themeDetail_pvc;

    // Author.
    ui::setImageWithURL(*authorImageView, e.path_square.value_or(""));
    Helper::setLayerCornerRadius(authorImageView.get(), authorImageView->bounds().width() / 2);
    authorName->setText(e.nickName.value_or(""));
    createTime->setText(Helper::handleTime(e.create_time.value_or("")));
    authorHeightConstrait = 90;
    authorView->setUserInteractionEnabled(true);
    rewardLabel->setText(e.award_name.value_or(""));
    if (moreBtn2) moreBtn2->removeFromSuperview();
    moreBtn2 = std::make_shared<PicAndNumButton>(gfx::Rect{w - 85, 30, 40, 40});
    moreBtn2->setImage(gfx::Image::named("more_newTopic.png"), ui::ControlStateNormal);
    moreBtn2->workDetailData = data;
    moreBtn2->addTarget(ui::ControlEventTouchUpInside, [host](ui::Control& sender) {
        if (auto h = host.lock()) h->moreBtnAction(static_cast<PicAndNumButton&>(sender));
    }, "moreBtnAction:");
    authorView->addSubview(moreBtn2);
    authorImageView->setUserInteractionEnabled(true);
    if (authorTap_) authorImageView->removeGestureRecognizer(authorTap_.get());
    authorTap_ = std::make_shared<TapAuthor>([host](ui::GestureRecognizer& g) {
        if (auto h = host.lock()) h->tapAuthorAction(static_cast<TapAuthor&>(g));
    });
    authorTap_->user_id = e.user_id_art;
    authorTap_->setDelegate(std::static_pointer_cast<EndRewardWorksTableViewCell>(shared_from_this()));
    authorImageView->addGestureRecognizer(authorTap_);

    // Description.
    if (rewardRowHasText(e.description_art)) {
        const double h = rewardRowMeasure(*e.description_art, w - 60);
        descriptionLabel->setAttributedText(gfx::AttributedString(*e.description_art, getFont(1), gfx::Color::black()));
        descriptionLabelConstrait = h + 15 - 13;
        descriptionHeightConstraint = h + 15;
    } else {
        descriptionLabel->setAttributedText(std::nullopt);
        descriptionLabelConstrait = 0.1;
        descriptionHeightConstraint = 0.1;
    }

    // Pictures (a list shorter than file_count shows what it has).
    rewardRowEmpty(*picBackView);
    if (e.type == 4) {
        if (!e.picList.empty()) pictureView(0, {15, 0, w - 60, w - 60});
        picHeightContraint = w - 60;
    } else if (e.type == 6 && e.file_count == 1) {
        bool shown = false;
        if (!e.picList.empty()) {
            const double side = (w - 60) * 0.75;
            switch (e.picList.front()->overSize) {
            case 0: pictureView(0, {15, 0, side, side}), shown = true; break;
            case 1: pictureView(0, {15, 0, side, side * 0.625}), shown = true; break;
            case -1: pictureView(0, {15, 0, side * 0.625, side}), shown = true; break;
            default: break;
            }
        }
        picHeightContraint = shown ? rewardRowPictures(e, w) : 0;
    } else if (e.type == 6 && e.file_count >= 2) {
        const double s = (w - 74) / 3;
        const size_t n = std::min(static_cast<size_t>(e.file_count), e.picList.size());
        for (size_t i = 0; i < n; ++i) {
            const int64_t over = e.picList[i]->overSize;
            if (over != 0 && over != 1 && over != -1) continue;
            pictureView(i, {30 + static_cast<double>(i % 3) * (s + 7), static_cast<double>(i / 3) * (s + 7), s, s});
        }
        picHeightContraint = rewardRowPictures(e, w);
    } else if (e.type == 6) {
        picBackView->setBounds({0, 0, (w - 60) * 0.1, picBackView->bounds().height()});
        picHeightContraint = 0.1;
    } else {
        picHeightContraint = 0;
    }
    lineHeightConstraint = 0.1;

    // Grades.
    rewardRowEmpty(*buttonView);
    buttonHeightConstraint = 48;
    const double bw = (w - 60) * 0.25;
    likeBtn = std::make_shared<PicAndNumButton>(gfx::Rect{10, 0, bw, 48});
    likeBtn->workDetailData = data;
    int64_t total = 0;
    for (size_t i = 0; i < 3; ++i) total += base::integerValue(rewardRowCategory(e, i), "avg");
    likeBtn->titleLabel()->setFont(gfx::Font::system(17));
    likeBtn->setImageWithTitle(gfx::Image{}, std::to_string(static_cast<int32_t>(total)), ui::ControlStateNormal);
    likeBtn->setTitleColor(colorWithHex(0xF57B6E), ui::ControlStateNormal);
    star_like = std::make_shared<ui::ImageView>(gfx::Rect{20, likeBtn->frame().midY() - 10, 20, 20});
    star_like->setImage(gfx::Image::named("selected_star"));
    buttonView->addSubview(likeBtn);
    buttonView->addSubview(star_like);
    std::shared_ptr<PicAndNumButton>* slots[] = {&brainBtn, &subjectBtn, &beautifyBtn};
    double x = likeBtn->frame().maxX() + 10;
    for (size_t i = 0; i < 3; ++i) {
        const nlohmann::json& category = rewardRowCategory(e, i);
        auto button = std::make_shared<PicAndNumButton>(gfx::Rect{x, 0, bw, 48});
        button->setButtonWithTitle(base::stringValue(category, "name"),
                                   std::to_string(static_cast<int32_t>(base::integerValue(category, "avg"))),
                                   ui::ControlStateNormal);
        button->setEnabled(false);
        button->workDetailData = data;
        buttonView->addSubview(button);
        *slots[i] = button;
        x = button->frame().maxX() + 10;
    }

    // Remark.
    rewardRowEmpty(*remarkView);
    double c = 0.1;
    if (const nlohmann::json* first = rewardRowFirstRemark(e)) {
        const std::string t = "   " + base::stringValue(*first, "givers_content");
        c = base::utf16Length(t) > 9 ? rewardRowMeasure(t, w - 100) : rewardRowOneLine(t).height;
        processRemarkCell(e);
    }
    commentHeightConstraint = c - 20;
    setNeedsLayout();
    layoutIfNeeded();
}

void EndRewardWorksTableViewCell::processRemarkCell(const WorkDetailData& e) {
    const nlohmann::json& first = *rewardRowFirstRemark(e);
    auto avatar = std::make_shared<ui::ImageView>(gfx::Rect{15, 5, 35, 35});
    avatar->setBackgroundColor(gfx::Color::clear());
    ui::setImageWithURL(*avatar, base::stringValue(first, "givers_avatar"));
    Helper::setLayerCornerRadius(avatar.get(), 35.0 / 2);
    remarkView->addSubview(avatar);
    auto name = std::make_shared<ui::Label>(gfx::Rect{avatar->frame().maxX() + 5, avatar->frame().minY(), 200, 20});
    name->setTextColor(gfx::Color::lightGray());
    name->setFont(gfx::Font::system(13));
    name->setText(base::stringValue(first, "givers_name"));
    remarkView->addSubview(name);
    const std::string text = "   " + base::stringValue(first, "givers_content");
    auto bubble = std::make_shared<ui::Label>();
    bubble->setNumberOfLines(0);
    bubble->setFont(gfx::Font::system(13));
    bubble->setTextColor(gfx::Color::white());
    bubble->setBackgroundColor(colorWithHex(0xF57B6E));
    bubble->layer()->setCornerRadius(5);
    bubble->setClipsToBounds(true);
    bubble->setText(text);
    const double x = name->frame().minX() + 5;
    const double y = name->frame().maxY() + 5;
    if (base::utf16Length(text) > 9) {
        bubble->setFrame({x, y, 200, rewardRowMeasure(text, 200) + 10});
    } else {
        const gfx::Size one = rewardRowOneLine(text);
        bubble->setFrame({x, y, one.width + 10, one.height + 10});
    }
    auto pointer = std::make_shared<ui::ImageView>(gfx::Rect{bubble->frame().minX() - 4, bubble->frame().minY(), 5, 5});
    pointer->setImage(gfx::Image::named("remark"));
    remarkView->addSubview(pointer);
    remarkView->addSubview(bubble);
}

bool EndRewardWorksTableViewCell::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) {
    auto view = touch.view.lock();
    return view && dynamic_cast<ui::ImageView*>(view.get()) != nullptr;
}

void EndRewardWorksTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double w = rewardRowWidth();
    const double height = bounds().height();
    backView->setFrame({0, 0, w, height - 10});
    authorView->setFrame({0, 0, w, authorHeightConstrait});
    authorName->setFrame({65, 16, w - 160, 18});
    createTime->setFrame({65, 38, w - 160, 14});
    rewardLabel->setFrame({65, 58, w - 160, 20});
    double y = authorHeightConstrait;
    descriptionView->setFrame({0, y, w, descriptionHeightConstraint});
    descriptionLabel->setFrame({15, 0, w - 60, std::max(0.0, descriptionLabelConstrait + 13)});
    y += descriptionHeightConstraint;
    picBackView->setFrame({0, y, w, picHeightContraint});
    y += picHeightContraint;
    lineView->setFrame({0, y, w, lineHeightConstraint});
    y += lineHeightConstraint;
    buttonView->setFrame({0, y, w, buttonHeightConstraint});
    y += buttonHeightConstraint;
    // The remark takes what the class rule left below the grades.
    remarkView->setFrame({0, y, w, std::max(0.0, height - y)});
}
