/*
 * Defines the method-carrying alert's destructor out of line.
 */
#include "kit/AlertViewZingbo.h"

AlertViewZingbo::~AlertViewZingbo() = default;
