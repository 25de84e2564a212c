#pragma once
#include "platform/ui/TableViewCell.h"

// The head of the time-line grid (interface file "PersonVidOraDateForTimeHeadView"): a plain
// cell with nothing of its own.
class PersonVidOraDateForTimeHeadView : public ui::TableViewCell {
public:
    static constexpr const char* kInterfaceFile = "PersonVidOraDateForTimeHeadView";

    using ui::TableViewCell::TableViewCell;
    const char* typeName() const override { return "PersonVidOraDateForTimeHeadView"; }
};
