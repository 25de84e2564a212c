#include "KitTestSupport.h"
#include "kit/SmallPageControl.h"

namespace small_views_test {

TEST(SmallPageControlTest, DotsAreFiveByFiveAfterAPageChange) {
    auto control = std::make_shared<SmallPageControl>(gfx::Rect(0, 0, 100, 20));
    control->setNumberOfPages(3);
    control->setCurrentPage(1);
    for (const auto& dot : control->subviews()) EXPECT_EQ(dot->frame().size, (gfx::Size{5, 5}));
}

}  // namespace small_views_test
