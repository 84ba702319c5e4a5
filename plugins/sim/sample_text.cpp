/*
 * Holds the sample lines in six languages and reads the scan language out of the pen's command
 * bytes. An identifier is cut down to its language part before the lookup, so regions share one
 * sample, and English serves whatever has no sample of its own. The functions keep no state
 * between calls; a caller passes in the language that was valid before.
 */
#include "plugins/sim/sample_text.h"

#include <QByteArray>

namespace {

// Lines as a pen sends them: one printed line each, about as long as a line of a book.
const QStringList& english() {
    static const QStringList lines{
        QStringLiteral("A pen that reads printed lines saves a great deal of typing."),
        QStringLiteral("Slide it along a line of a book, a letter or a recipe,"),
        QStringLiteral("and the line appears in the text area a moment later."),
        QStringLiteral("You can read the text aloud, copy it, or keep it"),
        QStringLiteral("as a plain-text file, an RTF document or a PDF."),
    };
    return lines;
}

// Expects a bare lower-case code, which sampleTextLines() provides; "de-DE" itself would end up at
// the English lines.
QStringList linesFor(const QString& language) {
    if (language == QLatin1String("de")) {
        return {
            QStringLiteral("Ein Stift, der gedruckte Zeilen liest, erspart viel Tipparbeit."),
            QStringLiteral("Fahren Sie damit über eine Zeile in Buch, Brief oder Rezept,"),
            QStringLiteral("und die Zeile erscheint einen Augenblick später im Textfeld."),
            QStringLiteral("Sie können den Text vorlesen lassen, kopieren oder als"),
            QStringLiteral("Textdatei, RTF-Dokument oder PDF für später aufheben."),
        };
    }
    if (language == QLatin1String("fr")) {
        return {
            QStringLiteral("Un stylo qui lit les lignes imprimées évite bien des saisies."),
            QStringLiteral("Glissez-le le long d'une ligne d'un livre, d'une lettre,"),
            QStringLiteral("et la ligne apparaît un instant plus tard dans la zone de texte."),
            QStringLiteral("Vous pouvez écouter le texte, le copier ou le garder"),
            QStringLiteral("en fichier texte, en document RTF ou en PDF."),
        };
    }
    if (language == QLatin1String("es")) {
        return {
            QStringLiteral("Un bolígrafo que lee líneas impresas ahorra mucho tecleo."),
            QStringLiteral("Deslícelo por una línea de un libro, una carta o una receta,"),
            QStringLiteral("y la línea aparece un momento después en el área de texto."),
            QStringLiteral("Puede escuchar el texto en voz alta, copiarlo o guardarlo"),
            QStringLiteral("como archivo de texto, documento RTF o PDF."),
        };
    }
    if (language == QLatin1String("it")) {
        return {
            QStringLiteral("Una penna che legge le righe stampate risparmia molta digitazione."),
            QStringLiteral("Falla scorrere su una riga di un libro, una lettera o una ricetta,"),
            QStringLiteral("e la riga compare un attimo dopo nell'area di testo."),
            QStringLiteral("Puoi ascoltare il testo ad alta voce, copiarlo o conservarlo"),
            QStringLiteral("come file di testo, documento RTF o PDF."),
        };
    }
    if (language == QLatin1String("ja")) {
        return {
            QStringLiteral("印刷された行を読み取るペンがあれば、入力の手間が省けます。"),
            QStringLiteral("本や手紙、レシピの一行に沿ってペンを滑らせると、"),
            QStringLiteral("少し後にその行がテキスト欄に表示されます。"),
            QStringLiteral("テキストは読み上げたり、コピーしたり、"),
            QStringLiteral("テキストファイルや RTF 文書、PDF として保存したりできます。"),
        };
    }
    return english();
}

} // namespace

QStringList sampleTextLines(const QString& scanLanguageId) {
    // "de-DE" becomes "de" and "FR" becomes "fr"; an empty identifier or "pt-BR" gets English.
    return linesFor(scanLanguageId.section(QLatin1Char('-'), 0, 0).toLower());
}

QString scanLanguageFromCommands(const QByteArray& commands, const QString& previous) {
    static const QByteArray prefix = QByteArrayLiteral("langId:");
    // The last command wins: "langId:en-USlangId:de-DE" gives "de-DE".
    const qsizetype at = commands.lastIndexOf(prefix);
    if (at < 0) {
        return previous;
    }
    // An identifier has no end mark, so it runs to the end of the buffer. Bytes that follow it
    // without a new prefix would become part of it.
    const QByteArray id = commands.mid(at + prefix.size());
    // A prefix with nothing after it yet is an incomplete command. The previous language is kept,
    // even if an earlier command in the same buffer named another one.
    return id.isEmpty() ? previous : QString::fromUtf8(id);
}
