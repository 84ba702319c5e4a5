// Japanese, Chinese and Korean on screen on a system whose only fonts are
// Latin ones (DejaVu): the fonts App ships draw what the system font lacks, in
// the text area, in toasts and in the Japanese interface, and Latin text stays
// in the system's font.

#include "tests/support/test_engine.h"
#include "ui/languages/ui_utils.h"
#include "ui/my_app.h"
#include "ui/page/about_page.h"
#include "ui/page/set_page.h"
#include "ui/provider/app_scope.h"
#include "ui/provider/language_provider.h"
#include "ui/theme/fallback_fonts.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/page.h"
#include "ui/widgets/text_area/scanned_text_area.h"
#include "ui/widgets/toast_overlay.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QLabel>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// What draws `text` in `font`: the family of each glyph run, and how many glyphs no
// font had (glyph 0, drawn as an empty box).
struct Drawn {
    QStringList families;
    int missing = 0;
};

Drawn drawnWith(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    Drawn drawn;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        drawn.families.append(run.rawFont().familyName());
        drawn.missing += int(run.glyphIndexes().count(0));
    }
    return drawn;
}

QString describe(const QString& text, const Drawn& drawn) {
    return QStringLiteral("\"%1\": %2 missing glyphs, drawn with %3")
        .arg(text)
        .arg(drawn.missing)
        .arg(drawn.families.join(u", "));
}

// Whether the font database knows every bundled family.
bool registered() {
    const QStringList known = QFontDatabase::families();
    const QStringList bundled = FallbackFonts::families();
    return std::all_of(bundled.cbegin(), bundled.cend(),
                       [&known](const QString& family) { return known.contains(family); });
}

const QString kJapanese = QStringLiteral("日本語のテキストを読み取りました。カタカナ");

class TextAreaPage : public Page {
public:
    TextController text;
    ScannedTextArea* area = new ScannedTextArea(&text, this);
    TextAreaPage() { (new QVBoxLayout(this))->addWidget(area); }
};

} // namespace

class TestScreenFonts : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestEngine> m_engine;
    std::unique_ptr<MyApp> m_app;
    TextAreaPage* m_page = nullptr;
    qint64 m_exposedMs = 0;
    qint64 m_registeredMs = 0;

private Q_SLOTS:
    void initTestCase() {
        // The world the test is about: the system offers DejaVu and nothing else, so
        // without the bundled fonts Japanese is drawn as boxes.
        for (const QString& family : QFontDatabase::families()) {
            // Generic names such as "Monospace" are listed too: what they stand for counts.
            const QString drawnWith = QFontInfo(QFont(family)).family();
            QVERIFY2(drawnWith.startsWith(QLatin1String("DejaVu Sans")),
                     qPrintable(family + " is " + drawnWith));
        }
        QVERIFY2(drawnWith(kJapanese, QApplication::font()).missing > 0,
                 qPrintable(describe(kJapanese, drawnWith(kJapanese, QApplication::font()))));

        m_engine = std::make_unique<TestEngine>();
        QElapsedTimer sinceBuilt;
        sinceBuilt.start();
        m_app = std::make_unique<MyApp>([this] { return m_page = new TextAreaPage; });
        // The interface font names the bundled fonts at once; fontconfig reads them only after
        // the first frame, which is English.
        QCOMPARE(QApplication::font().families().mid(1), FallbackFonts::families());
        QVERIFY(!registered());
        m_app->resize(480, 640);
        m_app->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_app.get()));
        m_exposedMs = sinceBuilt.elapsed();
        QTRY_VERIFY(registered());
        m_registeredMs = sinceBuilt.elapsed();
        QTRY_VERIFY(m_page);
    }

    // Read because a frame was drawn, not because the time for a window that never paints ran out.
    void bundledFontsAreReadAfterTheFirstFrame() {
        if (m_exposedMs > MyApp::kFallbackFontsAtLatestMs / 2) {
            QSKIP("the window took too long to show to tell the first frame from the fallback time");
        }
        QVERIFY2(m_registeredMs < MyApp::kFallbackFontsAtLatestMs,
                 qPrintable(QStringLiteral("shown after %1 ms, fonts read after %2 ms")
                                .arg(m_exposedMs)
                                .arg(m_registeredMs)));
    }

    void cleanupTestCase() {
        m_app.reset();
        m_engine.reset();
    }

    void textAreaDrawsEveryScript_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("family");
        QTest::newRow("Latin") << QStringLiteral("Grüße aus Köln, l'été à Genève, ¿Qué tal?")
                               << "DejaVu Sans";
        QTest::newRow("Japanese") << kJapanese << "Droid Sans Fallback";
        QTest::newRow("Korean") << QStringLiteral("한국어 문장을 스캔했습니다.") << "NanumGothic";
        QTest::newRow("simplified Chinese")
            << QStringLiteral("扫描的简体中文文本，读书写字。") << "Droid Sans Fallback";
        QTest::newRow("traditional Chinese")
            << QStringLiteral("掃描的繁體中文文本，讀書寫字。") << "Droid Sans Fallback";
        QTest::newRow("mixed") << QStringLiteral("Ölfeld 東京 서울 台灣 北京") << "NanumGothic";
    }

    // The layouts the text area draws are made with its font.
    void textAreaDrawsEveryScript() {
        QFETCH(QString, text);
        QFETCH(QString, family);
        m_page->text.setText(text);
        ScannedTextArea* area = m_page->area;
        QVERIFY(area->isVisible());
        const Drawn drawn = drawnWith(text, area->font());
        QVERIFY2(drawn.missing == 0, qPrintable(describe(text, drawn)));
        QVERIFY2(drawn.families.contains(family), qPrintable(describe(text, drawn)));
        // Latin letters keep the system's interface font.
        QCOMPARE(drawnWith(QStringLiteral("Köln"), area->font()).families, QStringList{"DejaVu Sans"});
    }

    void toastsDrawEveryScript() {
        const QString text = QStringLiteral("ファイルを保存しました 파일 저장 已保存 已儲存");
        UIUtils::showToast(text);
        ToastOverlay* overlay = ToastOverlay::current();
        QVERIFY(overlay);
        QTRY_COMPARE(overlay->visibleText(), text);
        const Drawn drawn = drawnWith(overlay->label()->text(), overlay->label()->font());
        QVERIFY2(drawn.missing == 0, qPrintable(describe(text, drawn)));
    }

    void japaneseInterfaceDrawsEveryName_data() {
        QTest::addColumn<int>("page");
        QTest::newRow("settings") << 0;
        QTest::newRow("about") << 1;
    }

    // Every control's name, as the page shows it in Japanese, in the control's own font.
    void japaneseInterfaceDrawsEveryName() {
        QFETCH(int, page);
        AppScope::of(m_page)->languageProvider().changeLanguage(QLocale(QLocale::Japanese));
        Page* shown = page == 0 ? static_cast<Page*>(new setPage) : new aboutPage;
        m_app->navigator().push(shown);
        QTRY_VERIFY(shown->isVisible());
        int japanese = 0;
        for (QWidget* widget : shown->findChildren<QWidget*>()) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            const QString name = accessible ? accessible->text(QAccessible::Name) : QString();
            if (!widget->isVisible() || name.isEmpty()) {
                continue;
            }
            const Drawn drawn = drawnWith(name, widget->font());
            QVERIFY2(drawn.missing == 0, qPrintable(describe(name, drawn)));
            japanese += drawn.families.contains(QStringLiteral("Droid Sans Fallback")) ? 1 : 0;
        }
        QVERIFY(japanese > 0);
        m_app->navigator().pop();
        AppScope::of(m_page)->languageProvider().changeLanguage(QLocale(QLocale::English));
    }
};

int main(int argc, char** argv) {
    // fontconfig is told before Qt starts it: every font of the system but DejaVu Sans
    // is left out, whatever else this machine has installed.
    qputenv("FONTCONFIG_FILE", QUILLHUB_DEJAVU_ONLY_FONTS);
    QApplication application(argc, argv);
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    TestScreenFonts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screen_fonts.moc"
