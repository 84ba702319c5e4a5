#pragma once

#include "runtime/runtime_export.h"

#include <QString>

namespace runtime {

// Where the program's parts sit relative to its executable. A build tree or a
// portable copy keeps App beside the program; an installed program
// (<prefix>/bin/quillhub) keeps App and the plug-in libraries in
// <prefix>/lib/quillhub/. The layout itself tells the two apart, never whether
// a folder happens to be writable: root, or a user who owns the prefix, can
// write into an installed bin/ as well.
class RUNTIME_EXPORT InstallLayout {
public:
    // True when `executableDirectory` is an installed bin/ folder: so named, with
    // App's library in the private library folder beside it.
    static bool isInstalled(const QString& executableDirectory);
    // The folder App is loaded from: the private library folder when installed,
    // otherwise the executable's own folder.
    static QString appDirectory(const QString& executableDirectory);

    // The private library folder relative to the installed bin/ folder ("../lib/quillhub").
    static QString installedAppDirectory();
    // App's library file name on this platform ("libApp.so").
    static QString appFileName();
};

} // namespace runtime
