#pragma once
#include <cstdint>

// What the default-avatar chooser tells its opener: the 1-based number (1 to 30) of the
// picture tapped, whose picture is "avatar_%ld.jpg". The openers turn it into the service's
// 0-based avatar number themselves.
class ZPChoosePortraitProtocol {
public:
    virtual ~ZPChoosePortraitProtocol() = default;
    virtual void changeCurrentPortrait(int64_t number) = 0;
};
