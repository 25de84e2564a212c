#pragma once
#include <cstdint>

#include "platform/gfx/Color.h"

// Colours from hexadecimal numbers (the UIColor(Hex) category of the phone's code). Red is bits
// 16–23, green 8–15, blue 0–7, each divided by 255 in single precision; higher bits are
// ignored, so 0x1F57B6E is the same colour as 0xF57B6E.
gfx::Color colorWithHex(int64_t hex);
gfx::Color colorWithHexAlpha(int64_t hex, float alpha);
