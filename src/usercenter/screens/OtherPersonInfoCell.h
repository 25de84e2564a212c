#pragma once
#include "usercenter/screens/PersonInfoCell.h"

// The header row of another user's centre (prototype "personalInfoCell" of that screen, 115 pt):
// the same avatar, name area and counts as the own centre's header.
class OtherPersonInfoCell : public PersonInfoCell {
public:
    using PersonInfoCell::PersonInfoCell;
    const char* typeName() const override { return "OtherPersonInfoCell"; }
};
