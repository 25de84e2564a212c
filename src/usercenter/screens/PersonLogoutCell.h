#pragma once

#include "platform/ui/TableViewCell.h"

// The settings list's log-out row ("personLogoutCell"): a centred caption, nothing else.
class PersonLogoutCell : public ui::TableViewCell {
public:
    explicit PersonLogoutCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                              const std::string& reuseIdentifier = "personLogoutCell");
    ~PersonLogoutCell() override;

    const char* typeName() const override { return "PersonLogoutCell"; }
};
