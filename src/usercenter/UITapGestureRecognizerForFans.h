#pragma once
#include <cstdint>
#include <memory>

#include "platform/ui/GestureRecognizer.h"

namespace ui {
class ImageView;
}

// The tap on a user row's relation icon: the row's user, its icon view and the row's flags when
// it was filled. A list gives every refill a new one, so a reused row acts on the user it shows.
class UITapGestureRecognizerForFans : public ui::TapGestureRecognizer {
public:
    using ui::TapGestureRecognizer::TapGestureRecognizer;
    int64_t user_id = 0;
    std::shared_ptr<ui::ImageView> relationImage;
    bool is_m_friend = false;
    bool is_friend_m = false;
    const char* typeName() const override { return "UITapGestureRecognizerForFans"; }
};
