#pragma once
#include <memory>
#include <string>

#include "platform/ui/CollectionReusableView.h"

namespace ui {
class Label;
}

// A section header of a picker page: the package name between two thin white lines.
class HeaderView : public ui::CollectionReusableView {
public:
    static constexpr double kHeight = 30;

    explicit HeaderView(const gfx::Rect& frame = {});

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& leftLine() const { return leftLine_; }
    const std::shared_ptr<ui::Label>& rightLine() const { return rightLine_; }
    // Shows `name` centred in a page `pageWidth` wide, the lines filling the rest.
    void showName(const std::string& name, double pageWidth);
    const char* typeName() const override { return "HeaderView"; }

private:
    std::shared_ptr<ui::Label> titleLabel_, leftLine_, rightLine_;
};
