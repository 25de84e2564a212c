#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"

struct VidoraAndShareData;
struct WorkDetailData;

namespace ui {
class ImageView;
}

// A button that carries the post, the contest entry or the theme name of the row that made
// it to the action that runs when it is tapped, and lays out a picture with a count or a
// label with a highlighted value. The carried values are plain references: the button keeps
// what it is given and nothing else.
class PicAndNumButton : public ui::Button {
public:
    static constexpr std::uint32_t kValueColor = 0xF57B6E;

    explicit PicAndNumButton(const gfx::Rect& frame = {});
    ~PicAndNumButton() override;

    std::shared_ptr<VidoraAndShareData> vidOraAndShareData;
    std::shared_ptr<WorkDetailData> workDetailData;
    std::string theme_title;
    // Connected by the screen's layout; without one the picture shows as the button's own image.
    std::shared_ptr<ui::ImageView> btnImageView;

    // setImage:withTitle:forState: — a square picture at the left edge, 12 pt from top and
    // bottom, and a light grey title beside it (a like, comment or share button).
    void setImageWithTitle(const gfx::Image& image, const std::string& title, unsigned state);
    // setButtonWithTitle:withValue:forState: — "<title>   <value>" in black with the first
    // occurrence of the value (no value: "0.0") in the highlight colour.
    void setButtonWithTitle(const std::string& title, const std::optional<std::string>& value, unsigned state);

    // The count keeps the width its text needs; a picture too wide to leave it that room is
    // drawn smaller beside it (in proportion), so a count is never cut to "…".
    gfx::Rect imageRectForContentRect(const gfx::Rect& contentRect) const override;
    gfx::Rect titleRectForContentRect(const gfx::Rect& contentRect) const override;

    const char* typeName() const override { return "PicAndNumButton"; }
};
