#pragma once
#include <string>

#include "platform/ui/TableViewCell.h"

// A table cell of the interface file "ShareOtherCell": a plain row with no behaviour of its
// own (selection is the table cell's). Nothing in the app shows it today.
class ShareOtherCell : public ui::TableViewCell {
public:
    static constexpr const char* kInterfaceFile = "ShareOtherCell";

    ShareOtherCell();
    ~ShareOtherCell() override;

    const char* typeName() const override { return "ShareOtherCell"; }
};
