#pragma once

#include "ui/base/app_export.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// Words a printed page broke at a line end, joined again when the pen sends
// the next line. Plain functions, so that the text area's appends, the typing
// into other windows and the tests share one rule.
//
// The text so far ends with a word, a hyphen and the separator of the scanned
// line ("Zusam- ", or "Zusam-\n" when each line is kept on its own line), and
// the new line starts with a lower-case letter: the two halves belong together.
// Without the hyphen when the dictionary knows the joined word
// ("Zusammenarbeit"), with it and without the separator when it does not
// ("well-known"). Anything else is left as received: a dash used as
// punctuation ("so -", "so--"), a number range ("1990-" + "1995"), a new line
// starting with a capital or a digit, and languages written without spaces.
namespace LineJoin {

// What to do with the end of the text so far: replace [from, end) with `replacement`
// and then append the new line as the join changed it.
struct Join {
    qsizetype from = 0;  // where the hyphen is (it and the separator after it go)
    QString replacement; // "" or "-": what comes in place of the hyphen and separator
    bool operator==(const Join&) const = default;
};

// Whether `textSoFar` ends with a word broken by a hyphen and `line` (as it will be appended)
// continues it; the join to make, or none. `isKnown` answers whether the dictionary knows a
// word; `unspaced` is true for languages written without spaces.
APP_EXPORT std::optional<Join> joinFor(QStringView textSoFar, QStringView line,
                                       const std::function<bool(const QString&)>& isKnown,
                                       bool unspaced = false);

// The text as it reads after the join (for tests and the typing into other windows).
APP_EXPORT QString joined(const QString& textSoFar, const QString& line,
                          const std::function<bool(const QString&)>& isKnown, bool unspaced = false);

// Whether `text` ends as a word broken at the line end could ("Zusam-" or "Zusam- "): the
// typing into other windows holds such a hyphen back until the next line shows what it is.
APP_EXPORT bool mayContinue(QStringView text);

} // namespace LineJoin
