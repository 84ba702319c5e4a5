#pragma once

#include <QString>
#include <QStringList>

// What the user asked for on the command line. Read before the window system is
// reached, so that --help, --version and a mistyped option answer in any terminal.
// Qt's own options (-platform, -style, ...) pass through to QApplication.
struct CommandLine {
    bool run = false;          // false: print `output` or `error` and exit with `exitCode`
    int exitCode = 0;          // 0 for --help and --version, 2 for a usage error
    QString output;            // for standard output
    QString error;             // for standard error
    bool simulatedPen = false; // --simulated-pen

    // `arguments` as main() got them, the program's name first.
    static CommandLine parse(const QStringList& arguments);

    static constexpr int kUsageError = 2;
};
