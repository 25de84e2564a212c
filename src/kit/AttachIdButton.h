#pragma once
#include <cstdint>

#include "platform/ui/Button.h"

// A button that carries the id of a user or a post from its row to the row's action.
class AttachIdButton : public ui::Button {
public:
    explicit AttachIdButton(const gfx::Rect& frame = {}) : ui::Button(ui::ButtonType::Custom, frame) {}
    AttachIdButton(ui::ButtonType type, const gfx::Rect& frame) : ui::Button(type, frame) {}
    int64_t anyId = 0;
    const char* typeName() const override { return "AttachIdButton"; }
};
