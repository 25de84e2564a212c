#pragma once
#include <string>

#include "platform/ui/AlertView.h"

// An alert that carries the name of the method to run when the person agrees.
class AlertViewZingbo : public ui::AlertView {
public:
    using ui::AlertView::AlertView;
    ~AlertViewZingbo() override;

    std::string strFunction;

    const char* typeName() const override { return "AlertViewZingbo"; }
};
