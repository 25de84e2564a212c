#pragma once
#include <memory>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
}  // namespace ui

// The own centre's signed-out row: the default avatar and a login button. Kept for the
// centre's table; no screen shows it today.
class PersonLoginCell : public ui::TableViewCell {
public:
    explicit PersonLoginCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                             const std::string& reuseIdentifier = "personLoginCell");
    ~PersonLoginCell() override;

    std::shared_ptr<ui::ImageView> personUnloginAvatarImage;
    std::shared_ptr<ui::Button> personLoginBtn;

    const char* typeName() const override { return "PersonLoginCell"; }
};
