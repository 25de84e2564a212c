/*
 * Checks that registering the kit's interface files lets the screen registry hand back a
 * ShareOtherCell and a ZingboFontViewController by name. The cell must carry its reuse identifier
 * and keep its own selection. The controller must have its label outlets connected once its view
 * is loaded.
 */
#include <gtest/gtest.h>

#include "kit/KitRegistration.h"
#include "kit/ShareOtherCell.h"
#include "kit/ZingboFontViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"

namespace kit_registration_test {

TEST(KitRegistration, InterfaceFilesMakeTheCellAndTheFontCarrier) {
    registerKitInterfaceFiles();
    auto& registry = ui::ScreenRegistry::shared();
    auto cell = registry.lastTopLevelObject<ShareOtherCell>("ShareOtherCell");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "ShareOtherCell");
    cell->setSelected(true);  // the table cell's own selection
    EXPECT_TRUE(cell->isSelected());

    auto carrier = registry.lastTopLevelObject<ZingboFontViewController>("ZingboFontViewController");
    ASSERT_TRUE(carrier);
    // The view is loaded first, so the weak outlets are read only after the interface has filled
    // them.
    carrier->view();
    auto label = carrier->labColor595757Size16.lock();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->font(), gfx::Font::named("Noto Sans CJK SC", 16));
    EXPECT_FALSE(carrier->eFontSize14.expired());
}

}  // namespace kit_registration_test
