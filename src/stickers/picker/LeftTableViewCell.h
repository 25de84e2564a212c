/*
 * Declares the package column's row cell, which owns one label for the package name and places it
 * in layoutSubviews; LeftTableView sets its text and colour.
 */
#pragma once
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Label;
}

// A row of the picker's package column: the package name.
class LeftTableViewCell : public ui::TableViewCell {
public:
    LeftTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    const std::shared_ptr<ui::Label>& expNameLabel() const { return expNameLabel_; }
    void layoutSubviews() override;
    const char* typeName() const override { return "LeftTableViewCell"; }

private:
    std::shared_ptr<ui::Label> expNameLabel_;
};
