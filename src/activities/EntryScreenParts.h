#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Color.h"

class PicDetailAllOfScreenTap;

namespace ui {
class Button;
class TableView;
class ViewController;
}  // namespace ui

// Pieces the activity screens share: the bottom-bar buttons, the refresh controls of an entry
// table, the screens an entry opens and the requests its menus send.
namespace activities {

// The bottom bar's main button: white title on the activity red, rounded.
std::shared_ptr<ui::Button> makeFilledBarButton(const std::string& title);
// The bottom bar's second button: grey title in a light grey outline, rounded.
std::shared_ptr<ui::Button> makeOutlinedBarButton(const std::string& title);

// A hidden-text pull-down header and a "加载更多数据..." pull-up footer on `table`; `tint`, when
// given, is the background of both.
void attachEntryRefreshControls(ui::TableView& table, std::function<void()> onHeader, std::function<void()> onFooter,
                                std::optional<gfx::Color> tint);

// Pushes the sign-in screen ("LoginNewVC") on `from`'s navigation stack, bottom bar hidden.
void pushEntryLogin(ui::ViewController& from);
// Pushes the author's centre ("Main" / "otherUserCenterVC") for `userId`, bottom bar hidden.
void pushEntryAuthorCentre(ui::ViewController& from, int64_t userId);
// Presents the full-screen viewer ("Main" / "AllScreenPictureVC") on `host` at the tapped picture
// of an entry; a log line when this build has no viewer.
void presentEntryPictureViewer(ui::ViewController& host, const PicDetailAllOfScreenTap& tap);
// Presents the picture library to join the activity `activityId` (kept as "hd_id" for the
// publishing form) under the name `activityName`.
void presentJoinPicker(ui::ViewController& from, const std::string& activityId, const std::string& activityName);

// Asks for the next entry the viewer may rate and pushes the review pager on it (running
// activity, "1"); a progress notice on the screen while it asks.
void openNextEntryToReview(const std::shared_ptr<ui::ViewController>& screen);

// Tells the lists to drop what the viewer reported or blocked.
void postReportRefresh(ui::ViewController& screen);
// Reports an entry: a coordinator (privilege 2 or 3) through the coordinator's request, others
// through the plain one; a progress notice on the screen says how it went.
void reportEntryArticle(const std::shared_ptr<ui::ViewController>& screen, int64_t articleId, int64_t privilege);
// A coordinator's recommendation of an entry; success only when the service says yes.
void recommendEntryArticle(ui::ViewController& screen, int64_t articleId);
// Puts an entry's author on the black list; `added` runs (while the screen lives) once the
// service took it, before the lists are told.
void addEntryAuthorToBlackList(const std::shared_ptr<ui::ViewController>& screen, int64_t userId,
                               std::function<void(ui::ViewController&)> added);

}  // namespace activities
