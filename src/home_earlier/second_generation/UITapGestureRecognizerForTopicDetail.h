#pragma once
#include <cstdint>

#include "platform/ui/GestureRecognizer.h"

// A tap recogniser that carries the topic it opens: the screen attaching it gives the action,
// which pushes that topic's theme page ("Secondary" / "zpThemeDetailNewVC").
class UITapGestureRecognizerForTopicDetail : public ui::TapGestureRecognizer {
public:
    using ui::TapGestureRecognizer::TapGestureRecognizer;
    int64_t theme_id = 0;
    const char* typeName() const override { return "UITapGestureRecognizerForTopicDetail"; }
};
