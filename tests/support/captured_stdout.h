#pragma once

// Everything written to standard output while it lives, for the tests of lines that reach
// only the console: a log line about a documents folder that refuses files cannot reach the
// day file in that same folder, and the host's own diagnostics have no file at all.

#include <QString>
#include <QTemporaryFile>

class CapturedStdout {
public:
    CapturedStdout();
    ~CapturedStdout();
    CapturedStdout(const CapturedStdout&) = delete;
    CapturedStdout& operator=(const CapturedStdout&) = delete;

    // Gives standard output back and returns what was written to it meanwhile, as UTF-8.
    QString take();

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};
