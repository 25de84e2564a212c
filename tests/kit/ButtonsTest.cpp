/*
 * Tests the kit's button types through the frames, insets, colours and titles they end up with. A
 * rating row colours its value within the title; a picture with a count gets an image view or a
 * squeezed layout; a menu button puts its picture above its title; and an image button pins its
 * image to a corner. A final test taps carrier buttons and a tap recognizer to show that each
 * action reads back the value stored on its own sender.
 */
#include "KitTestSupport.h"
#include "kit/AttachIdButton.h"
#include "kit/ImageButton.h"
#include "kit/MenuBtn.h"
#include "kit/PicAndNumButton.h"
#include "kit/UITapGestureRecognizerForUser.h"
#include "kit/VidOraXiangQingUIButton.h"
#include "model/VidoraAndShareData.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace buttons_test {

using gfx::Rect;

// The colour of the value within a rating title; every other character is black.
const gfx::Color kHighlight = gfx::Color::fromHex(0xF57B6E);

struct Buttons : kit_test::WindowFixture {};

TEST_F(Buttons, ARatingRowHighlightsTheFirstOccurrenceOfItsValue) {
    struct Case {
        std::string title;
        std::optional<std::string> value;
        std::string text;
        size_t highlightAt, highlightLength;
    } cases[] = {
        {"创意", std::nullopt, "创意   0.0", 5, 3},
        {"画面", "8.5", "画面   8.5", 5, 3},
        {"得分9.5", "9.5", "得分9.5   9.5", 2, 3},  // the title holds the value: its occurrence
        {"😀趣味", "7", "😀趣味   7", 7, 1},      // UTF-16 positions
    };
    for (const auto& c : cases) {
        auto button = std::make_shared<PicAndNumButton>(Rect(0, 0, 160, 40));
        button->setButtonWithTitle(c.title, c.value, ui::ControlStateNormal);
        const auto title = button->attributedTitleForState(ui::ControlStateNormal);
        ASSERT_TRUE(title) << c.text;
        EXPECT_EQ(title->text(), c.text);
        for (size_t i = 0; i < title->length(); ++i) {
            const bool inValue = i >= c.highlightAt && i < c.highlightAt + c.highlightLength;
            // Unit 1 is the emoji's second half, whose colour is not checked.
            if (c.title.starts_with("😀") && i == 1) continue;  // second unit of the pair
            EXPECT_EQ(title->colorAt(i), inValue ? kHighlight : gfx::Color::black()) << c.text << " @" << i;
        }
        EXPECT_EQ(title->fontAt(0), gfx::Font::system(15));
        EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal), gfx::Color::black());
    }
}

TEST_F(Buttons, APictureWithACountAndAPictureAboveATitle) {
    const gfx::Image heart = gfx::Image::filled(20, 20, gfx::Color::red());
    auto like = std::make_shared<PicAndNumButton>(Rect(0, 0, 80, 44));
    like->setImageWithTitle(heart, "12", ui::ControlStateNormal);
    // Without an image view, the picture becomes the button's own image.
    EXPECT_TRUE(like->imageForState(ui::ControlStateNormal).sameBitmap(heart)) << "no image view: the button's own";
    like->btnImageView = std::make_shared<ui::ImageView>();
    like->setImageWithTitle(heart, "13", ui::ControlStateNormal);
    // The 20-pt picture is centred down the 44-pt button: (44 − 20) / 2 = 12.
    EXPECT_EQ(like->btnImageView->frame(), Rect(0, 12, 20, 20));
    EXPECT_EQ(like->btnImageView->superview(), like);
    EXPECT_EQ(like->btnImageView->contentMode(), ui::ContentMode::ScaleAspectFit);
    EXPECT_EQ(like->titleEdgeInsets(), (gfx::Insets{0, 10, 0, 0}));
    EXPECT_EQ(like->titleForState(ui::ControlStateNormal), "13");
    EXPECT_EQ(like->titleColorForState(ui::ControlStateNormal), gfx::Color::lightGray());
    EXPECT_EQ(like->titleLabel()->font(), gfx::Font::system(12));

    auto menu = std::make_shared<MenuBtn>(Rect(0, 0, 60, 60));
    menu->btnImageView = std::make_shared<ui::ImageView>();
    menu->setImageWithTitle(heart, "活动", ui::ControlStateNormal);
    EXPECT_EQ(menu->btnImageView->frame().width(), 60);
    EXPECT_EQ(menu->titleEdgeInsets(), (gfx::Insets{30, -20, 0, 0}));
}

TEST_F(Buttons, ACountIsNeverCutByItsPicture) {
    // A 65-pt picture in a 65-pt button: the platform's layout would leave the count no room.
    const gfx::Image share = gfx::Image::filled(130, 130, gfx::Color::blue(), 2);
    const gfx::Image small = gfx::Image::filled(40, 40, gfx::Color::blue(), 2);
    struct Case {
        const char* name;
        gfx::Image picture;
        std::string count;
        bool squeezed;
    } cases[] = {{"big picture, short count", share, "4", true},
                 {"big picture, long count", share, "1024", true},
                 {"small picture: the platform's layout", small, "12", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto button = std::make_shared<PicAndNumButton>(Rect(0, 0, 65, 65));
        button->setImageWithTitle(c.picture, c.count, ui::ControlStateNormal);
        button->layoutIfNeeded();
        const auto& label = *button->titleLabel();
        const auto& picture = *button->imageView();
        // Measured against an effectively unlimited width, this is the count's full one-line
        // width.
        const double needed = label.sizeThatFits({1e6, 0}).width;
        EXPECT_DOUBLE_EQ(label.frame().width(), needed) << "the whole count";
        EXPECT_LE(label.frame().maxX(), 65.0 + 1e-9);
        EXPECT_GE(picture.frame().minX(), 0);
        EXPECT_DOUBLE_EQ(picture.frame().width(), picture.frame().height()) << "in proportion";
        if (c.squeezed) {
            // The picture shrinks to what the count and the 10-pt inset leave. For example, a
            // count needing 8 leaves a 47-pt square.
            EXPECT_DOUBLE_EQ(picture.frame().width(), 65 - 10 - needed);
            EXPECT_DOUBLE_EQ(label.frame().minX() - picture.frame().maxX(), 10) << "the title's inset between them";
        } else {
            EXPECT_DOUBLE_EQ(picture.frame().width(), 20);
            EXPECT_LE(picture.frame().maxX(), label.frame().minX());
        }
    }
}

TEST_F(Buttons, AnImageButtonKeepsItsImageInTheTopRightCorner) {
    auto button = std::make_shared<ImageButton>(Rect(0, 100, 120, 90));
    button->setImage(gfx::Image::filled(40, 40, gfx::Color::blue()), ui::ControlStateNormal);
    window->addSubview(button);
    button->layoutIfNeeded();
    // The 40-pixel image is shown 20 × 20, 5 pt from the top and right: 120 − 5 − 20 = 95. At 200
    // wide it moves to 175.
    EXPECT_EQ(button->imageView()->frame(), Rect(95, 5, 20, 20));
    button->setFrame(Rect(0, 100, 200, 90));
    button->layoutIfNeeded();
    EXPECT_EQ(button->imageView()->frame(), Rect(175, 5, 20, 20));
}

TEST_F(Buttons, CarriersHandTheirValueToTheAction) {
    auto post = std::make_shared<VidoraAndShareData>();
    post->article_id = 77;
    auto share = std::make_shared<PicAndNumButton>(Rect(0, 100, 80, 44));
    share->vidOraAndShareData = post;
    auto author = std::make_shared<AttachIdButton>(Rect(100, 100, 80, 44));
    author->anyId = 5001;
    auto award = std::make_shared<VidOraXiangQingUIButton>(Rect(200, 100, 80, 44));
    award->indexPaht = ui::IndexPath{2, 3};
    auto avatar = std::make_shared<ui::View>(Rect(0, 300, 60, 60));
    std::vector<std::string> log;
    auto onUser = std::make_shared<UITapGestureRecognizerForUser>([&](ui::GestureRecognizer& r) {
        // The handler receives the recognizer and casts it back, reading user_id at tap time,
        // which is why setting it after construction still counts.
        log.push_back("user " + std::to_string(static_cast<UITapGestureRecognizerForUser&>(r).user_id));
    });
    onUser->user_id = 42;
    avatar->addGestureRecognizer(onUser);
    // Each action casts its sender back to its own type and logs the value stored on it.
    share->addTarget(ui::ControlEventTouchUpInside, [&](ui::Control& c) {
        log.push_back("post " + std::to_string(static_cast<PicAndNumButton&>(c).vidOraAndShareData->article_id));
    });
    author->addTarget(ui::ControlEventTouchUpInside, [&](ui::Control& c) {
        log.push_back("id " + std::to_string(static_cast<AttachIdButton&>(c).anyId));
    });
    award->addTarget(ui::ControlEventTouchUpInside, [&](ui::Control& c) {
        log.push_back("row " + static_cast<VidOraXiangQingUIButton&>(c).indexPaht.description());
    });
    // Each view is added and tapped in turn, so the log follows this order.
    for (const auto& v : std::vector<std::shared_ptr<ui::View>>{share, author, award, avatar}) {
        window->addSubview(v);
        tapView(*v);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"post 77", "id 5001", "row " + ui::IndexPath{2, 3}.description(),
                                             "user 42"}));
}

}  // namespace buttons_test
