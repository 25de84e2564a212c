#pragma once
#include <cstdint>

#include "platform/ui/GestureRecognizer.h"

// A tap on a grid picture that carries the post's id; otherwise a plain tap recognizer.
class UITapGestureRecognizerForVidOraDetail : public ui::TapGestureRecognizer {
public:
    using ui::TapGestureRecognizer::TapGestureRecognizer;
    int64_t vidora_id = 0;
};
