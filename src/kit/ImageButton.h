#pragma once
#include "platform/ui/Button.h"

// A button whose image always sits in a 20 pt square 5 pt from its top and right edges.
class ImageButton : public ui::Button {
public:
    explicit ImageButton(const gfx::Rect& frame = {}) : ui::Button(ui::ButtonType::Custom, frame) {}
    void layoutSubviews() override;
    const char* typeName() const override { return "ImageButton"; }
};
