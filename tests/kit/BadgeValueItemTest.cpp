/*
 * Tests BadgeValueItem, which hangs a badge label on a button and restyles, resizes, bounces or
 * shrinks it as its value and style settings change. The fixture puts the button in the window,
 * and advance() moves animation time so the 0.2 s bounce and shrink can be checked partway through
 * and after. bounced() reads the bounce animation off the badge's layer, and badgeInButton() looks
 * for the badge among the button's subviews.
 */
#include "KitTestSupport.h"
#include "kit/BadgeValueItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace badge_value_item_test {

using gfx::Rect;

struct Badge : kit_test::WindowFixture {
    std::shared_ptr<ui::Button> button = std::make_shared<ui::Button>(Rect(300, 30, 40, 30));
    std::shared_ptr<BadgeValueItem> item = std::make_shared<BadgeValueItem>(button);

    void SetUp() override {
        WindowFixture::SetUp();
        window->addSubview(button);
    }
    bool bounced() const {
        // Reports false when there is no badge at all, as after a hidden value.
        return item->badge() && item->badge()->layer()->animationForKey("bounceAnimation") != nullptr;
    }
    bool badgeInButton() const {
        for (const auto& v : button->subviews()) {
            if (v == item->badge()) return true;
        }
        return false;
    }
    // A long animation of the badge's frame that a later frame animation would cut short.
    std::shared_ptr<bool> watchFrame() {
        auto cut = std::make_shared<bool>(false);
        auto badge = item->badge();
        // The 5 s animation cannot finish during a test. Its completion marks the flag only when
        // the animation is stopped early.
        ui::View::animate(5, [badge] { badge->setFrame(Rect(0, 0, 1, 1)); }, [cut](bool finished) { *cut = !finished; });
        // Puts the laid-out frame back outside the animation, so later checks start from the
        // badge's normal place.
        badge->setFrame(Rect(15, -6, 16, 16));
        return cut;
    }
};

TEST_F(Badge, DefaultsAndTheCustomView) {
    EXPECT_EQ(item->customView(), button);
    // The button stays unclipped, which a badge at y −6, above its top edge, needs in order to be
    // seen.
    EXPECT_FALSE(button->clipsToBounds());
    EXPECT_EQ(item->badgeBGColor(), gfx::Color::red());
    EXPECT_EQ(item->badgeTextColor(), gfx::Color::white());
    EXPECT_EQ(item->badgeFont(), gfx::Font::system(10));
    EXPECT_EQ(item->badgePadding(), 4);
    EXPECT_EQ(item->badgeMinSize(), 8);
    EXPECT_EQ(item->badgeOriginX(), 15);
    EXPECT_EQ(item->badgeOriginY(), -6);
    EXPECT_TRUE(item->shouldHideBadgeAtZero());
    EXPECT_TRUE(item->shouldAnimateBadge());
}

TEST_F(Badge, ValuesThatShowNoBadge) {
    struct Case {
        std::optional<std::string> value;
        bool hideAtZero;
        bool shows;
    } cases[] = {
        {std::nullopt, true, false}, {"", true, false}, {"0", true, false}, {"0", false, true}, {"3", true, true},
    };
    // A fresh item per case keeps a badge from one value from carrying into the next. An absent or
    // empty value never shows, and "0" shows only when hiding at zero is off.
    for (const auto& c : cases) {
        auto freshButton = std::make_shared<ui::Button>(Rect(0, 0, 40, 30));
        auto fresh = std::make_shared<BadgeValueItem>(freshButton);
        fresh->setShouldHideBadgeAtZero(c.hideAtZero);
        fresh->setBadgeValue(c.value);
        EXPECT_EQ(static_cast<bool>(fresh->badge()), c.shows) << c.value.value_or("(none)");
        if (c.shows) {
            EXPECT_EQ(fresh->badge()->text(), *c.value);
        }
    }
}

TEST_F(Badge, OneDigitIsACircleThreeAPillOfTheSameHeight) {
    // 10 pt with the fixed measurer: a digit is 10 × 12, so the badge is 12 + 4 high.
    struct Case {
        std::string value;
        Rect frame;
    } cases[] = {{"5", Rect(15, -6, 16, 16)}, {"128", Rect(15, -6, 34, 16)}};
    // One digit is 10 + 4 = 14 wide, widened to the 16 height, which makes a circle. "128" is 30 +
    // 4 = 34 wide. The corner radius of 8 is half the height either way.
    for (const auto& c : cases) {
        item->setBadgeValue(c.value);
        EXPECT_EQ(item->badge()->frame(), c.frame) << c.value;
        EXPECT_EQ(item->badge()->layer()->cornerRadius(), 8) << c.value;
        EXPECT_TRUE(item->badge()->clipsToBounds());
    }
}

TEST_F(Badge, TheFirstValueNeitherBouncesNorAnimatesLaterChangesBounce) {
    item->setBadgeValue("1");
    EXPECT_TRUE(badgeInButton());
    EXPECT_FALSE(bounced());
    EXPECT_EQ(item->badge()->frame(), Rect(15, -6, 16, 16)) << "in place at once";

    // Only a change after the first value bounces: the scale goes from 1.5 to 1.0 over 0.2 s, and
    // the animation is gone once that time has passed.
    item->setBadgeValue("2");
    ASSERT_TRUE(bounced());
    auto bounce = item->badge()->layer()->animationForKey("bounceAnimation");
    EXPECT_EQ(bounce->keyPath, "transform.scale");
    EXPECT_EQ(std::get<double>(bounce->fromValue), 1.5);
    EXPECT_EQ(std::get<double>(bounce->toValue), 1.0);
    EXPECT_EQ(bounce->duration, 0.2);
    EXPECT_EQ(bounce->timing, ui::TimingFunction::Custom);
    EXPECT_EQ(std::vector<double>(bounce->controlPoints, bounce->controlPoints + 4),
              (std::vector<double>{0.4, 1.3, 1.0, 1.0}));
    advance(0.2);
    EXPECT_FALSE(bounced());

    item->setShouldAnimateBadge(false);
    item->setBadgeValue("3");
    EXPECT_FALSE(bounced());
}

TEST_F(Badge, TheSameValueDoesNotBounceButIsLaidOutAgainInAnAnimation) {
    item->setBadgeValue("7");
    // A new font restyles the badge and keeps its old size...
    item->setBadgeFont(gfx::Font::system(20));
    EXPECT_EQ(item->badge()->font(), gfx::Font::system(20));
    EXPECT_EQ(item->badge()->frame(), Rect(15, -6, 16, 16));
    // ...until the next value, the same one here: no bounce, a 0.2 s re-layout.
    auto cut = watchFrame();
    // At 20 pt a digit measures 20 × 24, so the badge becomes 24 + 4 = 28 square at once.
    // advance(0) then shows that the 5 s watch was interrupted.
    item->setBadgeValue("7");
    EXPECT_FALSE(bounced());
    EXPECT_EQ(item->badge()->frame(), Rect(15, -6, 28, 28));
    advance(0);
    EXPECT_TRUE(*cut);
    // Colours restyle at once; the origin, padding and minimum size lay it out again.
    item->setBadgeBGColor(gfx::Color::blue());
    EXPECT_EQ(item->badge()->backgroundColor(), gfx::Color::blue());
    item->setBadgeOriginY(-10);
    item->setBadgePadding(6);
    // With padding 6 the 24-high text gives 30. A minimum of 40 gives 40 + 6 = 46, so the minimum
    // applies before the padding.
    EXPECT_EQ(item->badge()->frame(), Rect(15, -10, 30, 30));
    item->setBadgeMinSize(40);
    EXPECT_EQ(item->badge()->frame(), Rect(15, -10, 46, 46));
}

TEST_F(Badge, ZeroShrinksTheBadgeAway) {
    item->setBadgeValue("4");
    auto badge = item->badge();
    // "0" scales the badge to nothing and keeps it in the button until the 0.2 s shrink ends. Only
    // then does the item drop it.
    item->setBadgeValue("0");
    EXPECT_EQ(badge->transform(), gfx::AffineTransform::makeScale(0, 0));
    advance(0.19);
    EXPECT_TRUE(badgeInButton());
    advance(0.01);
    EXPECT_FALSE(item->badge());
    EXPECT_FALSE(badge->superview());
    // The next value makes a new badge, without a bounce.
    item->setBadgeValue("9");
    EXPECT_NE(item->badge(), badge);
    EXPECT_FALSE(bounced());
}

TEST_F(Badge, AValueDuringTheShrinkKeepsTheBadge) {
    item->setBadgeValue("4");
    item->setBadgeValue("0");
    advance(0.1);
    // A value arriving at 0.1 s, mid-shrink, cancels the removal and restores the identity
    // transform.
    item->setBadgeValue("6");
    advance(1);
    ASSERT_TRUE(item->badge());
    EXPECT_TRUE(badgeInButton());
    EXPECT_EQ(item->badge()->text(), "6");
    EXPECT_TRUE(item->badge()->transform().isIdentity());
}

TEST_F(Badge, ValuesAreShownAsPlainText) {
    // Markup is shown literally; no attributed text is built.
    item->setBadgeValue("<b>12</b>");
    EXPECT_EQ(item->badge()->text(), "<b>12</b>");
    EXPECT_FALSE(item->badge()->attributedText());
}

}  // namespace badge_value_item_test
