/*
 * Redirects the standard output descriptor itself into a temporary file, so direct writes are
 * caught as well as printf, until take() or the destructor restores it.
 */
#include "tests/support/captured_stdout.h"

#include <cstdio>
#include <unistd.h>

CapturedStdout::CapturedStdout() {
    std::fflush(stdout);
    m_saved = dup(STDOUT_FILENO);
    if (m_file.open()) {
        dup2(m_file.handle(), STDOUT_FILENO);
    }
}

CapturedStdout::~CapturedStdout() {
    if (m_saved >= 0) {
        take();
    }
}

QString CapturedStdout::take() {
    // Text still buffered must go out before the descriptor is switched back, or it would land on
    // the real output.
    std::fflush(stdout);
    dup2(m_saved, STDOUT_FILENO);
    close(m_saved);
    m_saved = -1;
    m_file.seek(0);
    return QString::fromUtf8(m_file.readAll());
}
