/*
 * Logs URLs passed to open() and returns preset answers; canOpen() logs nothing.
 */
#include "tests/support/fake_url_opener.h"

bool FakeUrlOpener::canOpen(const QUrl&) const {
    return answerCanOpen;
}

bool FakeUrlOpener::open(const QUrl& url) {
    opened.append(url);
    return answerOpen;
}
