#pragma once
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace ui {
class Button;
class ImageView;
class ScrollView;
}  // namespace ui

namespace ext {

class PhotoEditSession;

// The stand-in editor's sheet: the picture, the steps its session offers (turn, square crop,
// the filters) and cancel / done. It takes itself off the screen when the session ends.
class PhotoEditSheet : public ui::View {
public:
    PhotoEditSheet(const gfx::Rect& frame, std::shared_ptr<PhotoEditSession> session);
    ~PhotoEditSheet() override;

    const std::shared_ptr<PhotoEditSession>& session() const { return session_; }
    const std::shared_ptr<ui::ImageView>& pictureView() const { return pictureView_; }

    void layoutSubviews() override;
    const char* typeName() const override { return "PhotoEditSheet"; }

private:
    std::shared_ptr<ui::Button> makeButton(const std::string& title);
    void refresh();
    void close();

    std::shared_ptr<PhotoEditSession> session_;
    std::shared_ptr<ui::ImageView> pictureView_;
    std::shared_ptr<ui::Button> cancelButton_, doneButton_, rotateButton_, cropButton_, originalButton_;
    std::shared_ptr<ui::ScrollView> filterRow_;
    std::vector<std::shared_ptr<ui::Button>> filterButtons_;
};

}  // namespace ext
