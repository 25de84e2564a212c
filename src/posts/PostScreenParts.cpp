/*
 * Holds pieces the post screens share: building, filling and placing a comment row's head through
 * a struct of references into the row's own members. It also runs the more menu's flow from sheet
 * to confirmation alert to report, and fetches a post picture, decodes it off the main thread and
 * saves it to the album. The menu titles and the confirmation step match on the same strings, so
 * the two must change together.
 */
#include "posts/PostScreenParts.h"

#include <string>
#include <vector>

#include "kit/ColorHex.h"
#include "kit/Helper.h"
#include "kit/ShareSheet.h"
#include "kit/TimedTextHUD.h"
#include "kit/VidOraXiangQingUIButton.h"
#include "kit/ZingboFont.h"
#include "model/ServiceAddress.h"
#include "model/VidOraXiangQingCellData.h"
#include "platform/base/RunLoop.h"
#include "platform/base/DispatchQueue.h"
#include "platform/ext/Sharing.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Image.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureFetch.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/WebImage.h"
#include "service/ZpApiForHomeUtil.h"
#include "service/ZpApiUtil.h"

namespace posts {

void addCommentRowViews(ui::View& content, const CommentRowViews& v) {
    // The struct holds references, so assigning through the const struct writes the new view into
    // the row's own member.
    v.back = std::make_shared<ui::View>();
    v.back->setBackgroundColor(gfx::Color::white());
    // Views are added in stacking order: the back goes first, so every later view draws above it.
    content.addSubview(v.back);
    v.featuredMark = std::make_shared<ui::ImageView>();
    v.featuredMark->setImage(gfx::Image::named("comment_featured.png"));
    content.addSubview(v.featuredMark);
    v.portrait = std::make_shared<ui::ImageView>();
    v.portrait->setContentMode(ui::ContentMode::ScaleAspectFill);
    v.portrait->layer()->setCornerRadius(15);
    v.portrait->setClipsToBounds(true);
    content.addSubview(v.portrait);
    v.name = std::make_shared<ui::Label>();
    v.name->setFont(getFont(2));
    v.name->setTextColor(colorWithHex(0x595757));
    content.addSubview(v.name);
    v.date = std::make_shared<ui::Label>();
    v.date->setFont(gfx::Font::system(11));
    v.date->setTextColor(colorWithHex(0xB5B5B6));
    content.addSubview(v.date);
    v.like = std::make_shared<VidOraXiangQingUIButton>();
    v.like->setAdjustsImageWhenHighlighted(false);
    content.addSubview(v.like);
    v.count = std::make_shared<ui::Label>();
    v.count->setFont(gfx::Font::system(12));
    v.count->setTextColor(colorWithHex(0x898989));
    content.addSubview(v.count);
    v.plusOne = std::make_shared<ui::Label>();
    v.plusOne->setText("+1");
    v.plusOne->setFont(gfx::Font::system(14));
    // The "+1" starts hidden; nothing here shows it.
    v.plusOne->setHidden(true);
    content.addSubview(v.plusOne);
    v.quoted = std::make_shared<ui::View>();
    v.quoted->setBackgroundColor(colorWithHex(0xF4F4F6));
    v.quoted->layer()->setCornerRadius(3);
    v.quoted->setClipsToBounds(true);
    content.addSubview(v.quoted);
    v.text = std::make_shared<ui::View>();
    content.addSubview(v.text);
    v.line = std::make_shared<ui::View>();
    v.line->setBackgroundColor(colorWithHex(0xE5E5E5));
    content.addSubview(v.line);
}

double fillCommentRowHead(const CommentRowViews& v, const VidOraXiangQingCellData& d) {
    const bool featured = d.type == VidOraXiangQingCellData::kTypeFeatured;
    // A featured comment gets a rounded border and its mark, and loses the bottom line; other
    // comments get border width 0, so the border colour set next has no effect on them.
    v.back->layer()->setCornerRadius(featured ? 3 : 0);
    v.back->layer()->setBorderWidth(featured ? 1 : 0);
    v.back->layer()->setBorderColor(colorWithHex(0xF57B6E));
    v.back->setClipsToBounds(true);
    v.featuredMark->setHidden(!featured);
    v.line->setHidden(featured);

    net::ImageOptions options;
    options.retryFailed = true;
    ui::setImageWithURL(*v.portrait, d.strImgUserAURL.value_or(""), gfx::Image::named("noHaveWork.png"), options);
    v.name->setText(d.strNameA.value_or(""));
    v.date->setText(Helper::handleTime(d.strTime.value_or("")));
    v.count->setText(std::to_string(d.iCount));
    v.like->setImage(gfx::Image::named(d.bIsLike ? "comLiked_btn" : "comLike_btn"), ui::ControlStateNormal);
    // 23 is the mark's bottom edge: it sits at y 4 and is 19 high, so the author line can start
    // below it.
    return featured ? 23 : 0;
}

void layoutCommentRowHead(const CommentRowViews& v, double sw, double top, double trail, double height) {
    // The mark stays at y 4 whatever `top` is; only the author line and the like part move down.
    v.featuredMark->setFrame({14, 4, 52, 19});
    v.portrait->setFrame({15, top + 10, 30, 30});
    v.name->setFrame({53, top + 9, sw - 160, 18});
    v.date->setFrame({53, top + 29, sw - 160, 14});
    // Example: sw 375 and trail 10 put the like button at x 330 and the count at 357, to its
    // right.
    v.like->setFrame({sw - trail - 35, top + 10, 25, 25});
    v.count->setFrame({sw - trail - 8, top + 12, 40, 20});
    // A half-point line at the row's bottom edge, 15 points in from each side.
    v.line->setFrame({15, height - 0.5, sw - 30, 0.5});
}

// ---- a post's share button and more menu


void showPostMenu(ui::View* on, std::shared_ptr<ui::ActionSheetDelegate> delegate, bool own) {
    // This title order is the sheet's button order, and askToConfirmPostChoice matches these exact
    // texts.
    std::vector<std::string> titles = own ? std::vector<std::string>{"保存到相册", "删除"}
                                          : std::vector<std::string>{"保存到相册", "举报该作品", "举报该用户"};
    auto sheet = std::make_shared<ui::ActionSheet>("", delegate, "取消", "", titles);
    sheet->showInView(on);
}

bool askToConfirmPostChoice(const std::string& title, std::shared_ptr<ui::AlertViewDelegate> delegate) {
    long code = 0;
    std::string question = "是否确认举报";
    // Report choices keep the default report question; only delete replaces it.
    if (title == "删除") {
        code = kPostConfirmDelete;
        question = "是否确认删除";
    } else if (title == "举报该作品") {
        code = kPostConfirmReportArticle;
    } else if (title == "举报该用户") {
        code = kPostConfirmReportUser;
    } else {
        // The save title, and any other, gets no alert and returns false.
        return false;
    }
    auto alert = std::make_shared<ui::AlertView>("", question, delegate, "否", std::vector<std::string>{"是的"});
    // The tag lets the alert delegate tell which choice was confirmed.
    alert->setTag(code);
    alert->show();
    return true;
}

void reportPostOrAuthor(ui::View* on, int64_t authorId, int64_t articleId) {
    auto hud = ui::ProgressHUD::showHUDAddedTo(on, true);
    ZpApiUtil::reportUserOrArticleTask(
        authorId, articleId, [hud](bool done) { Helper::showReportMBProgressHUDByCustomView(hud.get(), done ? 0 : 1); },
        [hud](const std::optional<base::Error>&) { Helper::showReportMBProgressHUDByCustomView(hud.get(), 1); });
}

void savePostPicture(const std::shared_ptr<ui::ViewController>& screen, const std::string& path,
                     std::function<void(ui::ViewController&, bool failed)> saved) {
    std::weak_ptr<ui::ViewController> weak = screen;
    ZpApiForHomeUtil::downloadImageAndSaveToAlbum(
        path,
        base::weakly(screen, [weak, saved = std::move(saved)](ui::ViewController&, const std::string& bytes) {
            // Decoded on a worker (a picture of up to 16 MP); the album write takes it from there.
            base::DispatchQueue::global()->async([weak, saved, bytes] {
                auto picture = gfx::Image::fromData(std::string_view(bytes));
                base::RunLoop::main().post([weak, saved, picture] {
                    media::imageWriteToSavedPhotosAlbum(picture, [weak, saved](const std::optional<media::Error>& error) {
                        if (auto vc = weak.lock()) {
                            // Any error from the album write counts as failed; without `saved` the
                            // write still happens.
                            if (saved) saved(*vc, error.has_value());
                        }
                    });
                });
            });
        }),
        nullptr);
}

void showSaveOutcome(ui::View* on, bool failed) { TimedTextHUD::show(on, failed ? "保存失败" : "已保存到系统相册", 1.0, 14); }

}  // namespace posts
