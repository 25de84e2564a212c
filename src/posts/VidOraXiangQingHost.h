#pragma once
#include "posts/ThemeDetailCellDelegate.h"

class VidOraXiangQingUITapGestureRecognizer;
class VidOraXiangQingUIButton;

// The post detail screen as its sections see it: the post row's host plus the comment rows'
// actions. The data source holds it weakly (the screen owns the data source).
class VidOraXiangQingHost : public ThemeDetailCellDelegate {
public:
    // A tap on a comment row's quoted comment; the carrier holds the row.
    virtual void tapCellMiddleView(VidOraXiangQingUITapGestureRecognizer& tap) = 0;
    // A comment row's like button; the button holds the row (indexPaht).
    virtual void btnEventPrize(VidOraXiangQingUIButton& button) = 0;
};
