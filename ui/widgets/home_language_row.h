#pragma once

#include "ui/widgets/settings_row.h"

// The home page's scan-language and read-voice rows are settings rows: one
// widget, one look, and their values start at one column with alignValues().
// The name stays for the code that speaks of the home page's rows.
using HomeLanguageRow = SettingsRow;
