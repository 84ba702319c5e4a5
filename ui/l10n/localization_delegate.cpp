/*
 * Defines the virtual destructor of the delegate interface out of line.
 */
#include "ui/l10n/localization_delegate.h"

LocalizationDelegate::~LocalizationDelegate() = default;
