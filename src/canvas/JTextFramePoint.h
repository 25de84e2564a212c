#pragma once
#include "platform/gfx/Geometry.h"

// The geometry of one speech bubble in canvas points: the text box corners p1 (top left),
// p2 (top right), p3 (bottom left), p4 (bottom right) and p5, the tip of the tail.
struct JTextFramePoint {
    gfx::Point p1;
    gfx::Point p2;
    gfx::Point p3;
    gfx::Point p4;
    gfx::Point p5;

    friend bool operator==(const JTextFramePoint&, const JTextFramePoint&) = default;
};
