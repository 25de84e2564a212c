#pragma once
#include <string>

// One entry of a "more" menu: the button title and the name of the presenting screen's
// method to run when it is chosen (an entry of the screen's named-action table, such as
// "deleteVidOra" or "guanZhu"). Made empty and filled by the presenting screen.
struct ActionItemData {
    std::string strTitle;
    std::string strFunction;
};
