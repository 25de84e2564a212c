/*
 * Defines the entry-carrying action sheet's destructor out of line.
 */
#include "kit/ActionSheetZingbo.h"

ActionSheetZingbo::~ActionSheetZingbo() = default;
