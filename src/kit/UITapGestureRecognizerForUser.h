#pragma once
#include <cstdint>

#include "platform/ui/GestureRecognizer.h"

// A tap recogniser that carries the id of the user whose avatar or name it sits on. Made with
// an action (initWithTarget:action:) and given its user_id before it is attached.
class UITapGestureRecognizerForUser : public ui::TapGestureRecognizer {
public:
    using ui::TapGestureRecognizer::TapGestureRecognizer;
    int64_t user_id = 0;
    const char* typeName() const override { return "UITapGestureRecognizerForUser"; }
};
