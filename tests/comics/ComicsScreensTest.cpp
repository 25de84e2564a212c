/*
 * Checks that registerComicsScreens makes the named screens and their segues available in the
 * shared ScreenRegistry. ZPComicVCStandIn only reports the type name ZPComicVC. It still has the
 * segueListDetailVC segue, so segues are found by the type name a screen reports, not by its C++
 * type.
 */
#include <memory>

#include "ComicsTestSupport.h"

namespace {

class ZPComicVCStandIn : public ui::ViewController {
public:
    const char* typeName() const override { return "ZPComicVC"; }
};

TEST(ComicsScreens, TheGroupReaderOpensByNameAndByBothSegues) {
    comics::registerComicsScreens();
    auto& registry = ui::ScreenRegistry::shared();
    EXPECT_TRUE(std::dynamic_pointer_cast<ZPCartoonGroupDetailTVC>(registry.make("Main", "ListDetailVC")));
    // A plain controller made under the ListVC id is expected to have segueCartoonDetail.
    registry.registerScreen("Main", "ListVC", [] { return std::make_shared<ui::ViewController>(); });
    auto list = registry.make("Main", "ListVC");
    ASSERT_TRUE(list);
    EXPECT_TRUE(registry.hasSegue(*list, "segueCartoonDetail"));
    ZPComicVCStandIn comics;
    EXPECT_TRUE(registry.hasSegue(comics, "segueListDetailVC"));
}

}  // namespace

#include "comics/ZPCarttonListTableVC.h"
#include "comics/ZPCollectionViewController.h"
#include "comics/ZPComicVC.h"

namespace {

// The grid page is registered as NewestVC. Both the comics screen and the grid can open the single
// reader.
TEST(ComicsScreens, TheComicsScreenAndItsPagesOpenByName) {
    comics::registerComicsScreens();
    auto& registry = ui::ScreenRegistry::shared();
    auto comics = registry.make("Main", "ZPComicVC");
    EXPECT_TRUE(std::dynamic_pointer_cast<ZPComicVC>(comics));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZPCarttonListTableVC>(registry.make("Main", "ListVC")));
    auto grid = registry.make("Main", "NewestVC");
    EXPECT_TRUE(std::dynamic_pointer_cast<ZPCollectionViewController>(grid));
    ASSERT_TRUE(comics && grid);
    EXPECT_TRUE(registry.hasSegue(*comics, "segueArticleVC"));
    EXPECT_TRUE(registry.hasSegue(*comics, "segueListDetailVC"));
    EXPECT_TRUE(registry.hasSegue(*grid, "segueArticleVC"));
}

}  // namespace
