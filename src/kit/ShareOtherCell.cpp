/*
 * Builds the cell in the default style from its interface file.
 */
#include "kit/ShareOtherCell.h"

ShareOtherCell::ShareOtherCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kInterfaceFile) {}

ShareOtherCell::~ShareOtherCell() = default;
