/*
 * Fills the shared screen registry with factories for the posts area. It registers views made from
 * interface files, screens opened by name or by storyboard and identifier, prototype cells keyed
 * by the screen that owns them, and segues keyed by source screen and segue name. Every factory is
 * a capture-free lambda that makes a new shared object on each call, so the registry holds recipes
 * rather than instances. These keys exist in the registry only after registerPostsScreens has run.
 */
#include "posts/PostsScreens.h"

#include <memory>

#include "platform/ui/ScreenRegistry.h"
#include "posts/AllScreenPictureVC.h"
#include "posts/AllVidOraLikedUserVC.h"
#include "posts/PortraitsLikeCell.h"
#include "posts/VidOraCommentCell.h"
#include "posts/VidOraDetailCells.h"
#include "posts/ZPSubLayerCells.h"
#include "posts/ZPVidOraDetailVC.h"
#include "posts/ZpVidOraDetailNewVC.h"
#include "posts/ThemeDetailCell.h"
#include "posts/VidOraCommentEditViewController.h"
#include "posts/VidOraXiangQingMoreViewController.h"
#include "posts/VidOraXiangQingTableViewCell.h"
#include "posts/VidOraXiangQingViewController.h"

namespace posts {

void registerPostsScreens() {
    // The registry returned by shared(); each call below adds one key and its factory to it.
    auto& registry = ui::ScreenRegistry::shared();
    registry.registerInterfaceView(ThemeDetailCell::kInterfaceFile, [] { return std::make_shared<ThemeDetailCell>(); });
    registry.registerInterfaceView(VidOraXiangQingTableViewCell::kInterfaceFile,
                                   [] { return std::make_shared<VidOraXiangQingTableViewCell>(); });
    registry.registerInterfaceView(VidOraXiangQingMoreTableViewCell::kReuseIdentifier,
                                   [] { return std::make_shared<VidOraXiangQingMoreTableViewCell>(); });
    registry.registerInterfaceScreen(VidOraXiangQingMoreViewController::kInterfaceFile,
                                     [] { return std::make_shared<VidOraXiangQingMoreViewController>(); });
    registry.registerInterfaceScreen(VidOraCommentEditViewController::kInterfaceFile,
                                     [] { return std::make_shared<VidOraCommentEditViewController>(); });
    registry.registerScreen(VidOraXiangQingViewController::kStoryboard, VidOraXiangQingViewController::kIdentifier,
                            [] { return std::make_shared<VidOraXiangQingViewController>(); });
    registry.registerScreen(AllScreenPictureVC::kStoryboard, AllScreenPictureVC::kIdentifier,
                            [] { return std::make_shared<AllScreenPictureVC>(); });
    registry.registerScreen(AllVidOraLikedUserVC::kStoryboard, AllVidOraLikedUserVC::kIdentifier,
                            [] { return std::make_shared<AllVidOraLikedUserVC>(); });
    registry.registerScreen(ZpVidOraDetailNewVC::kStoryboard, ZpVidOraDetailNewVC::kIdentifier,
                            [] { return std::make_shared<ZpVidOraDetailNewVC>(); });
    // Prototype cells are keyed by the owning screen's identifier together with the reuse
    // identifier, so one reuse identifier can map to different cells under different screens.
    registry.registerPrototypeCell(ZpVidOraDetailNewVC::kIdentifier, VidOraDetailAuthorCell::kReuseIdentifier,
                                   [] { return std::make_shared<VidOraDetailAuthorCell>(); });
    // The description row has no class of its own: a plain default-style cell whose reuse
    // identifier is the same literal as its key.
    registry.registerPrototypeCell(ZpVidOraDetailNewVC::kIdentifier, "vidOraDescriptionCell",
                                   [] { return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "vidOraDescriptionCell"); });
    registry.registerPrototypeCell(ZpVidOraDetailNewVC::kIdentifier, VidOraFunCell::kReuseIdentifier,
                                   [] { return std::make_shared<VidOraFunCell>(); });
    registry.registerPrototypeCell(ZpVidOraDetailNewVC::kIdentifier, VidOraCommentCell::kIdentifier,
                                   [] { return std::make_shared<VidOraCommentCell>(); });

    // The first-generation detail opens only by the earlier screens' segues; they hand it the post
    // in prepareForSegue.
    const auto firstDetail = [] { return std::make_shared<ZPVidOraDetailVC>(); };
    // One factory serves four source screens under a single segue name, so each of them gets a
    // fresh first-generation detail.
    for (const char* source : {"ZPVidOraVC", "ZPNewTopicContentVC", "ZPMinePageVC", "ZPMyWorksVC"}) {
        registry.registerSegue(source, "segueToCommentDetail", firstDetail);
    }
    // The topic detail screen reaches the same detail under its own segue name.
    registry.registerSegue("ZPTopicDetailVC", "segueFromTopicToCommentDetail", firstDetail);
    // The same factory is also registered under the Main storyboard with the look identifier.
    registry.registerScreen("Main", ZPVidOraDetailVC::kLookIdentifier, firstDetail);
    // These prototype cells are keyed by the literal screen name rather than a constant, so a
    // renamed identifier has to be changed here by hand.
    registry.registerPrototypeCell("ZPVidOraDetailVC", ZPSubLayerEliteMainCell::kReuseIdentifier,
                                   [] { return std::make_shared<ZPSubLayerEliteMainCell>(); });
    registry.registerPrototypeCell("ZPVidOraDetailVC", ZPSubLayerThemeCell::kReuseIdentifier,
                                   [] { return std::make_shared<ZPSubLayerThemeCell>(); });
    registry.registerPrototypeCell("ZPVidOraDetailVC", ZPSubLayerControlCell::kReuseIdentifier,
                                   [] { return std::make_shared<ZPSubLayerControlCell>(); });
    registry.registerPrototypeCell("ZPVidOraDetailVC", ZPSubLayerLikedCell::kReuseIdentifier,
                                   [] { return std::make_shared<ZPSubLayerLikedCell>(); });
    registry.registerPrototypeCell("ZPVidOraDetailVC", ZPDetailCommentCell::kReuseIdentifier,
                                   [] { return std::make_shared<ZPDetailCommentCell>(); });
}

}  // namespace posts
