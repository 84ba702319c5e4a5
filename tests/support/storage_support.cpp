/*
 * Gives storage tests small tmpfs mounts and other programs' readings of RTF files.
 * enterPrivateMounts() has to succeed first, since it sets the flag mountTmpfs() checks; a folder
 * can then be mounted, filled or made read-only. The RTF half runs unrtf and LibreOffice as child
 * processes and strips their output down to plain text. Mount failures come back as text,
 * conversion failures as null strings.
 */
#include "tests/support/storage_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QUrl>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace storage_test {

namespace {
bool g_privateMounts = false;
}

bool enterPrivateMounts() {
    if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    // Without this, mounts made here would still propagate to the parent namespace.
    g_privateMounts = mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    // If the propagation change fails, the process stays in its new namespace, but the flag stays
    // false and mountTmpfs() refuses to work.
    return g_privateMounts;
}

bool canMount() {
    return g_privateMounts;
}

QString mountTmpfs(const QString& folder, int kilobytes) {
    if (!g_privateMounts) {
        return QStringLiteral("no private mount namespace");
    }
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("cannot create ") + folder;
    }
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    if (mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    return {};
}

QString remountReadOnly(const QString& folder) {
    // MS_REMOUNT changes the existing mount instead of stacking a new one. The kernel refuses with
    // EBUSY while a file there is open for writing, so close files first.
    if (mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) !=
        0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    return {};
}

bool fillDisk(const QString& folder) {
    QFile filler(folder + QStringLiteral("/filler"));
    // Unbuffered, so a lack of space shows in the result of write() itself and not in a later
    // flush.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        return false;
    }
    const QByteArray block(512, 'x');
    // The cap is 100000 * 512 bytes, about 51 MB; a file system with more room than that gives
    // false.
    for (int i = 0; i < 100000; ++i) {
        if (filler.write(block) != block.size()) {
            // A short write counts as full too. The filler file stays, so the space remains taken.
            return true;
        }
    }
    return false;
}

QString rtfTextByUnrtf(const QString& path) {
    QProcess unrtf;
    unrtf.start(QStringLiteral("unrtf"), {QStringLiteral("--html"), path});
    // A program that could not be started also ends here, because waiting for it gives false.
    if (!unrtf.waitForFinished(120000) || unrtf.exitCode() != 0) {
        return {};
    }
    QString html = QString::fromUtf8(unrtf.readAllStandardOutput());
    const qsizetype body = html.indexOf(QLatin1String("<body>"));
    const qsizetype end = html.lastIndexOf(QLatin1String("</body>"));
    if (body < 0 || end < body) {
        return {};
    }
    // "<body>" is 6 characters long: in "<body>Hi</body>" body is 0 and end is 8, so mid(6, 2)
    // gives "Hi".
    html = html.mid(body + 6, end - body - 6);
    // unrtf breaks its own output lines after <br>; line breaks of the text are the <br>s.
    html.remove(QLatin1Char('\n'));
    // Must come after the raw line feeds are removed and before the tags are, or the text's own
    // breaks would be lost.
    html.replace(QLatin1String("<br>"), QLatin1String("\n"));
    // Tags go before references are decoded, so a literal "&lt;b&gt;" in the text survives as
    // "<b>".
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    QString text;
    static const QRegularExpression entity(QStringLiteral("&(#(\\d+)|[a-zA-Z][a-zA-Z0-9]*);"));
    qsizetype at = 0;
    for (auto it = entity.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        text += html.mid(at, match.capturedStart() - at);
        const QString name = match.captured(1);
        if (!match.captured(2).isEmpty()) {
            // Each number is one UTF-16 unit: &#55357; and &#56832; append the two surrogates that
            // together form 😀.
            text += QChar(char16_t(match.captured(2).toUInt()));
        } else if (name == QLatin1String("amp")) {
            text += QLatin1Char('&');
        } else if (name == QLatin1String("lt")) {
            text += QLatin1Char('<');
        } else if (name == QLatin1String("gt")) {
            text += QLatin1Char('>');
        } else if (name == QLatin1String("quot")) {
            text += QLatin1Char('"');
        } else {
            // Any other named reference (&eacute;, &zwj;...): Qt's HTML reader knows them all.
            text += QTextDocumentFragment::fromHtml(match.captured(0)).toPlainText();
        }
        at = match.capturedEnd();
    }
    // The tail after the last reference, or the whole text when there was none.
    text += html.mid(at);
    return text;
}

QStringList rtfTextsByLibreOffice(const QStringList& paths) {
    // A profile of its own keeps the conversion apart from the user's settings; both temporary
    // folders vanish on return.
    QTemporaryDir profile;
    QTemporaryDir out;
    QProcess soffice;
    QStringList arguments{QStringLiteral("--headless"),
                          QStringLiteral("-env:UserInstallation=") +
                              QUrl::fromLocalFile(profile.path()).toString(),
                          QStringLiteral("--convert-to"),
                          QStringLiteral("txt:Text (encoded):UTF8"),
                          QStringLiteral("--outdir"),
                          out.path()};
    arguments += paths;
    soffice.start(QStringLiteral("soffice"), arguments);
    soffice.waitForFinished(300000);
    QStringList texts;
    for (const QString& path : paths) {
        // Outputs are named after the base name alone ("a/note.rtf" gives "note.txt"), so the
        // paths need distinct base names.
        QFile file(out.path() + QLatin1Char('/') + QFileInfo(path).completeBaseName() +
                   QStringLiteral(".txt"));
        if (!file.open(QIODevice::ReadOnly)) {
            // The null placeholder keeps texts[i] matched to paths[i].
            texts.append(QString());
            continue;
        }
        QString text = QString::fromUtf8(file.readAll());
        // LibreOffice starts the file with a byte-order mark and ends each paragraph with a line feed.
        if (text.startsWith(QChar(0xFEFF))) {
            text.remove(0, 1);
        }
        // Only one line feed is cut, so an empty last paragraph survives: "a\n\n" becomes "a\n".
        if (text.endsWith(QLatin1Char('\n'))) {
            text.chop(1);
        }
        texts.append(text);
    }
    return texts;
}

} // namespace storage_test
