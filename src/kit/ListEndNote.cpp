/*
 * Builds a clear 44 pt footer view holding one centred grey 13 pt label with the text that
 * explains where a list stops.
 */
#include "kit/ListEndNote.h"

#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

std::shared_ptr<ui::View> listEndNote(double width, const std::string& text) {
    constexpr double kHeight = 44;
    auto note = std::make_shared<ui::View>(gfx::Rect(0, 0, width, kHeight));
    note->setBackgroundColor(gfx::Color::clear());
    // Inset 15 pt on each side, so a 320 pt footer has a 290 pt label.
    auto line = std::make_shared<ui::Label>(gfx::Rect(15, 0, width - 30, kHeight));
    line->setText(text);
    line->setFont(gfx::Font::system(13));
    line->setTextColor(gfx::Color::fromRGB255(159, 159, 160));
    line->setTextAlignment(gfx::TextAlignment::Center);
    note->addSubview(line);
    return note;
}
