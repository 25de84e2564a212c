#pragma once
#include <memory>
#include <vector>

#include "kit/ActionItemData.h"
#include "platform/ui/ActionSheet.h"

// An action sheet whose buttons carry the menu entries behind them, in button order.
class ActionSheetZingbo : public ui::ActionSheet {
public:
    using ui::ActionSheet::ActionSheet;
    ~ActionSheetZingbo() override;

    std::vector<std::shared_ptr<ActionItemData>> arrayItems;

    const char* typeName() const override { return "ActionSheetZingbo"; }
};
