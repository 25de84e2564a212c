#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"

class PicDetailAllOfScreenTap;
class TapAuthor;
struct WorkDetailData;

namespace ui {
class GestureRecognizerDelegate;
class ImageView;
class Label;
class View;
}  // namespace ui

// Pieces the entry row and the awarded entry row share: their measures, the author, the
// description and the pictures.
namespace activities {

double entryRowWidth();
// The height of `text` wrapped at `width` in `font`.
double entryRowTextHeight(const std::string& text, const gfx::Font& font, double width);
void removeAllSubviews(ui::View& view);
// One of the three rating categories; a short "hd_info" gives an empty one.
const nlohmann::json& entryRowCategory(const WorkDetailData& e, size_t i);
// The picture block's height: the height rule says 0.1 where the layout says 0 for nothing.
double entryRowPictureHeight(const WorkDetailData& e, double w, bool forRule);
// The long-picture mark in a picture's lower right corner.
void addLongPictureMark(ui::ImageView& picture);

// The row's white back and its author part (portrait at `portraitFrame`, name, time) in
// `content`, in that order.
void addEntryRowAuthorViews(ui::View& content, const gfx::Rect& portraitFrame, std::shared_ptr<ui::View>& back,
                            std::shared_ptr<ui::View>& author, std::shared_ptr<ui::ImageView>& portrait,
                            std::shared_ptr<ui::Label>& name, std::shared_ptr<ui::Label>& time);
// The description part (its label wraps) and the picture part in `content`, in that order.
void addEntryRowBodyViews(ui::View& content, std::shared_ptr<ui::View>& description,
                          std::shared_ptr<ui::Label>& descriptionLabel, std::shared_ptr<ui::View>& pictures);

// Fills the portrait, name and time, and puts a fresh author tap (for e's author) on the
// portrait in place of `previous`; returns the new tap.
std::shared_ptr<TapAuthor> fillEntryAuthor(const WorkDetailData& e, ui::ImageView& portrait, ui::Label& name,
                                           ui::Label& time, const std::shared_ptr<TapAuthor>& previous,
                                           std::function<void(TapAuthor&)> onTap,
                                           std::weak_ptr<ui::GestureRecognizerDelegate> delegate);
// Fills the description label at `w` and gives the heights of the label and of its part.
void fillEntryDescription(ui::Label& label, const WorkDetailData& e, double w, double& labelHeight, double& partHeight);
// Picture `index` of `data` at `frame` in `parent`; its tap carries the picture, `record` and
// the viewer page.
std::shared_ptr<ui::ImageView> addEntryPicture(ui::View& parent, const WorkDetailData& data,
                                               const std::shared_ptr<WorkDetailData>& record, size_t index,
                                               const gfx::Rect& frame,
                                               std::function<void(PicDetailAllOfScreenTap&)> onTap);

}  // namespace activities
