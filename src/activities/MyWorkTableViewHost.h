#pragma once

class TapAuthor;
class PicDetailAllOfScreenTap;
class VidOraXiangQingUITapGestureRecognizer;
class VidOraXiangQingUIButton;

// A screen that shows contest entries one at a time through MyWorkTableViewDataSource: the
// entry row sends it the author and picture taps, the comment rows the reply-part taps and the
// like buttons. The row and the data source hold it weakly (the screen owns them).
class MyWorkTableViewHost {
public:
    virtual ~MyWorkTableViewHost() = default;
    virtual void tapAuthorAction(TapAuthor& tap) = 0;
    virtual void showPicOfAllScreen(PicDetailAllOfScreenTap& tap) = 0;
    // A tap on a comment row's answered comment; the carrier holds the row.
    virtual void tapCellMiddleView(VidOraXiangQingUITapGestureRecognizer& tap) = 0;
    // A comment row's like button; the button holds the row (indexPaht).
    virtual void btnEventPrize(VidOraXiangQingUIButton& button) = 0;
};
