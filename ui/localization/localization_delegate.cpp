/*
 * Gives the destructor its one out-of-line definition, with default behaviour.
 */
#include "ui/localization/localization_delegate.h"

LocalizationDelegate::~LocalizationDelegate() = default;
