/*
 * Checks that a subview added inside a View subclass's constructor, before any shared_ptr owns the
 * composite, still gets its superview link, its responder chain, coordinate conversion and hit
 * testing once the composite is in a window.
 */
#include <gtest/gtest.h>

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace {

// Composite views build their parts in the constructor, before anything owns them.
struct Composite : ui::View {
    std::shared_ptr<ui::View> part = std::make_shared<ui::View>(gfx::Rect(10, 10, 20, 20));
    explicit Composite(const gfx::Rect& frame) : View(frame) { addSubview(part); }
};

TEST(SubviewsAddedInAConstructor, KnowTheirSuperviewAndConvertThroughIt) {
    auto window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667));
    auto composite = std::make_shared<Composite>(gfx::Rect(100, 200, 50, 50));
    window->addSubview(composite);
    EXPECT_EQ(composite->part->superview(), composite);
    EXPECT_EQ(composite->part->nextResponder(), composite.get());
    // The part's origin at (10, 10) inside the composite at (100, 200) converts to (110, 210) in
    // window coordinates.
    EXPECT_EQ(composite->part->convertPointToView({0, 0}, nullptr), (gfx::Point{110, 210}));
    EXPECT_EQ(window->hitTest({115, 215}, nullptr), composite->part);
    composite->part->removeFromSuperview();
    EXPECT_EQ(composite->part->superview(), nullptr);
    EXPECT_TRUE(composite->subviews().empty());
}

}  // namespace
