#pragma once
#include "platform/ui/Button.h"
#include "platform/ui/IndexPath.h"

// A button that carries the index path of the table row holding it (the award buttons of the
// post detail and the contest-entry screens).
class VidOraXiangQingUIButton : public ui::Button {
public:
    explicit VidOraXiangQingUIButton(const gfx::Rect& frame = {}) : ui::Button(ui::ButtonType::Custom, frame) {}
    ui::IndexPath indexPaht;
    const char* typeName() const override { return "VidOraXiangQingUIButton"; }
};
