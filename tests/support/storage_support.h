#pragma once

// Helpers shared by the storage tests: folders on tiny file systems (read-only,
// or full) and other programs' readings of RTF files.

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTest>

namespace storage_test {

// Moves the process into a private mount namespace so that the file systems a
// test mounts vanish with it, even after a crash. Must run before any thread
// starts (a mount namespace belongs to the thread that asks for it). False
// when the process may not mount (not root, or no namespaces here).
bool enterPrivateMounts();
bool canMount();

// Mounts a fresh tmpfs of `kilobytes` at `folder` (created if missing).
// Returns "" or a description of the failure.
QString mountTmpfs(const QString& folder, int kilobytes = 64);
// Makes a mounted tmpfs read-only (its files stay as they are).
QString remountReadOnly(const QString& folder);
// Fills the file system holding `folder` until a write fails for lack of space.
bool fillDisk(const QString& folder);

// The text of an RTF file as unrtf reads it (its HTML output, whose numeric
// character references carry every UTF-16 code unit). A null string when unrtf fails.
QString rtfTextByUnrtf(const QString& path);
// The texts of RTF files as LibreOffice reads them, converted in one run.
// Null strings for files it could not convert.
QStringList rtfTextsByLibreOffice(const QStringList& paths);

} // namespace storage_test

// QTEST_MAIN, with the private mount namespace entered before Qt starts threads.
#define QUILLHUB_STORAGE_TEST_MAIN(TestObject)                                                               \
    int main(int argc, char* argv[]) {                                                                       \
        storage_test::enterPrivateMounts();                                                                  \
        QApplication app(argc, argv);                                                                        \
        TestObject test;                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
