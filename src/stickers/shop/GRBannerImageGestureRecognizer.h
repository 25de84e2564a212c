#pragma once
#include <cstdint>

#include "platform/ui/GestureRecognizer.h"

// The tap on a banner picture of the shop's newest page; knows the package it shows.
class GRBannerImageGestureRecognizer : public ui::TapGestureRecognizer {
public:
    using ui::TapGestureRecognizer::TapGestureRecognizer;

    int64_t expPackID = 0;

    const char* typeName() const override { return "GRBannerImageGestureRecognizer"; }
};
