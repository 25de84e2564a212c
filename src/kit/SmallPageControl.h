#pragma once
#include "platform/ui/PageControl.h"

// A page control whose dots become 5 × 5 pt from the first page change on.
class SmallPageControl : public ui::PageControl {
public:
    using ui::PageControl::PageControl;
    void setCurrentPage(int page) override;
    const char* typeName() const override { return "SmallPageControl"; }

protected:
    void updateDots() override;

private:
    bool pageChanged_ = false;
};
