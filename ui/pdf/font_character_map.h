#pragma once

#include "ui/base/app_export.h"
#include "ui/base/result.h"

#include <QByteArray>

// Takes aliased characters out of a bundled font's character map before the
// export registers the font.
//
// Qt's PDF writer tells readers which character each glyph stands for by looking
// the glyph up in the font's character map from code point 0 upwards, and takes
// the first hit. Where a font maps a control character or a CJK radical to the
// same glyph as an ordinary character (NanumGothic draws U+0001 with its space,
// Droid Sans Fallback draws the Kangxi radical U+2F47 with 日), the PDF then
// reads back with the wrong character. Such aliases are taken out of the map, so
// the one character left for the glyph is the ordinary one. Kept apart from the
// export's layout because it is surgery on the font file's bytes, nothing else.
namespace FontCharacterMap {

// The font with aliased control characters and radicals taken out of its
// character map; the font itself when it has none. A damaged font gives a failure
// that says what is wrong with it. Any thread.
APP_EXPORT Result<QByteArray> withoutAliases(const QByteArray& font);

} // namespace FontCharacterMap
