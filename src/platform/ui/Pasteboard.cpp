#include "platform/ui/Pasteboard.h"

#include "platform/gfx/AttributedString.h"
#include "platform/ui/UiState.h"

namespace ui {

Pasteboard& Pasteboard::general() {
    static Pasteboard* board = new Pasteboard();
    ensureUiResetHook();
    return *board;
}

void Pasteboard::setString(std::string text) {
    // Stored repaired, so whatever pastes it gets valid UTF-8.
    string_ = gfx::AttributedString(text).text();
    ++changeCount_;
}

void Pasteboard::clear() {
    string_.reset();
    ++changeCount_;
}

}  // namespace ui
