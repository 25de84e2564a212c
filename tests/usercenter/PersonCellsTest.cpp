/*
 * Checks the login and logout rows of the person centre, which carry the reuse names
 * "personLoginCell" and "personLogoutCell", and PersonCenterNavigationC's bar styling, all without
 * a driver.
 */
#include <memory>

#include <gtest/gtest.h>

#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "usercenter/screens/PersonCenterNavigationC.h"
#include "usercenter/screens/PersonLoginCell.h"
#include "usercenter/screens/PersonLogoutCell.h"

namespace {

// The login cell places its avatar image inside the content view and titles its button "登录"; the
// logout cell's content view holds a single label reading "退出登录".
TEST(PersonCells, LoginAndLogoutRowsCarryTheirReuseNamesAndWhatTheyShow) {
    PersonLoginCell login;
    EXPECT_EQ(login.reuseIdentifier(), "personLoginCell");
    ASSERT_TRUE(login.personUnloginAvatarImage && login.personLoginBtn);
    EXPECT_EQ(login.personUnloginAvatarImage->superview(), login.contentView());
    EXPECT_EQ(login.personLoginBtn->titleForState(ui::ControlStateNormal), "登录");

    PersonLogoutCell logout;
    EXPECT_EQ(logout.reuseIdentifier(), "personLogoutCell");
    ASSERT_EQ(logout.contentView()->subviews().size(), 1u);
    auto caption = std::dynamic_pointer_cast<ui::Label>(logout.contentView()->subviews().front());
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text(), "退出登录");
}

TEST(PersonCells, TheCentresNavigationBarIsWhiteOverTheBarPicture) {
    auto navigation = std::make_shared<PersonCenterNavigationC>();
    // The bar's styling is read only after the view is loaded.
    navigation->view();  // loads it
    const auto& bar = *navigation->navigationBar();
    EXPECT_EQ(bar.titleTextAttributes().foregroundColor, gfx::Color::white());
    EXPECT_EQ(bar.tintColor(), gfx::Color::white());
    EXPECT_TRUE(bar.backgroundImage());
    // The bar's background image must share the bitmap of the named "NavigationBar-Backgroud"
    // image; the bar's title and tint must both be white.
    EXPECT_EQ(bar.backgroundImage().bitmap(), gfx::Image::named("NavigationBar-Backgroud").bitmap());
}

}  // namespace
