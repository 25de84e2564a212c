#pragma once
#include <memory>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
}  // namespace ui

// The function bar of the own centre's picture-grid mode: three layout buttons (time line,
// square, recommended), the edit button, and in the edit mode `editSuperView` with the
// visibility and delete buttons in place of the layout buttons. `bottomLineView` shows with
// the time-line layout.
class PersonFunBtnCell : public ui::TableViewCell {
public:
    explicit PersonFunBtnCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                              const std::string& reuseIdentifier = "personFunBtnCell");
    ~PersonFunBtnCell() override;

    std::shared_ptr<ui::Button> personTimeBtn;
    std::shared_ptr<ui::Button> personSquareBtn;
    std::shared_ptr<ui::Button> personTopVidOraBtn;
    std::shared_ptr<ui::Button> personEditBtn;
    std::shared_ptr<ui::Button> personPermissionBtn;
    std::shared_ptr<ui::Button> personDeleteBtn;
    std::shared_ptr<ui::View> editSuperView;
    std::shared_ptr<ui::View> bottomLineView;

    void setAllLayoutBtnUnselected();
    void setAllLayoutBtnHidden(bool hidden);
    void setBottomLineViewVisible(bool visible);

    const char* typeName() const override { return "PersonFunBtnCell"; }
};
