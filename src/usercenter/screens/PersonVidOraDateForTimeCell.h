#pragma once
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Label;
class View;
}  // namespace ui

// The day over a group of the time-line grid (interface file "PersonVidOraDateForTimeCell"):
// a dot on the time line (x = 30, where the rows draw their line) and the day beside it.
// Whoever fills it sets the day's text.
class PersonVidOraDateForTimeCell : public ui::TableViewCell {
public:
    static constexpr const char* kInterfaceFile = "PersonVidOraDateForTimeCell";
    static constexpr double kHeight = 30;

    explicit PersonVidOraDateForTimeCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                         const std::string& reuseIdentifier = kInterfaceFile);
    ~PersonVidOraDateForTimeCell() override;

    std::shared_ptr<ui::Label> vidoraDateLabel;
    std::shared_ptr<ui::View> lineView;
    std::shared_ptr<ui::View> dotView;

    const char* typeName() const override { return "PersonVidOraDateForTimeCell"; }
};
