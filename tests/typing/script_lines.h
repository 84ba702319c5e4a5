#pragma once

#include <QString>
#include <QTest>

// The lines every typing backend must deliver exactly: each script the pen reads,
// characters far from the keyboard map, and a line that ends in Enter.
namespace typing_test {

inline void addScriptLines() {
    QTest::addColumn<QString>("line");
    QTest::newRow("ASCII") << QStringLiteral("The quick brown fox jumps over the lazy dog. 0123456789 "
                                             "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~ ");
    QTest::newRow("German") << QStringLiteral("Grüße aus Köln: Äpfel, Öl und Übermut, süß. ");
    QTest::newRow("French") << QStringLiteral("Où êtes-vous ? À bientôt, garçon ; « déjà » vu, œuvre, Ÿ. ");
    QTest::newRow("Japanese") << QStringLiteral("日本語のテキストを入力します。カタカナ、ひらがな、漢字。");
    QTest::newRow("emoji") << QStringLiteral(" Emoji 😀🎉👍🏽 ok\n");
}

} // namespace typing_test
