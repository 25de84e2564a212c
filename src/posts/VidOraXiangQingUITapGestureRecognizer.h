#pragma once
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/IndexPath.h"

// A tap recogniser that carries the index path of the comment row it sits on.
class VidOraXiangQingUITapGestureRecognizer : public ui::TapGestureRecognizer {
public:
    using ui::TapGestureRecognizer::TapGestureRecognizer;
    ui::IndexPath indexPath;
    void setIndexPath(const ui::IndexPath& path) { indexPath = path; }
    const char* typeName() const override { return "VidOraXiangQingUITapGestureRecognizer"; }
};
