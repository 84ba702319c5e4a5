// The interface texts: every key in all six catalogues, placeholders that
// match, the lookup's locale rules, the delegate, and a language switch that
// retranslates open screens in place.

#include "tests/support/test_engine.h"
#include "ui/base/app_settings.h"
#include "ui/l10n/intl/messages_all.h"
#include "ui/l10n/l10n.h"
#include "ui/my_app.h"
#include "ui/provider/app_scope.h"
#include "ui/provider/ble_result_provider.h"
#include "ui/provider/language_provider.h"
#include "ui/provider/text_controller.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/page.h"

#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTranslator>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include <functional>
#include <vector>

namespace {

using Getter = std::function<QString(const S&, const QString&)>;

// One message as the tests use it: the id looked up in the catalogues, the S method that shows it,
// and whether that method takes an argument. All getters share one signature, so a plain one
// simply ignores the string it is handed.
struct Key {
    QString id;
    Getter get;
    bool takesArgument;
};

// The id and the call come from the same word, so they cannot drift apart, and a key without a
// method in S does not compile.
#define PLAIN(key)                                                                                           \
    Key {                                                                                                    \
        QStringLiteral(#key), [](const S& s, const QString&) { return s.key(); }, false                      \
    }
// As PLAIN, but the argument is passed on and the flag is set, which makes the catalogue check
// expect exactly one %1 in the message.
#define WITH_ARGUMENT(key)                                                                                   \
    Key {                                                                                                    \
        QStringLiteral(#key), [](const S& s, const QString& a) { return s.key(a); }, true                    \
    }

// The message keys of the interface, each with its getter.
const std::vector<Key>& allKeys() {
    // Built on the first call and kept for the whole run, so references into it stay valid. The
    // list is written by hand: a message added to the catalogues must be added here too, or the
    // comparison of the key sets fails.
    static const std::vector<Key> keys{
        PLAIN(hintText),
        PLAIN(hint_ble_connected),
        PLAIN(hint_camera_permission),
        PLAIN(hint_clear_success),
        PLAIN(hint_copy_empty),
        PLAIN(hint_copy_success),
        WITH_ARGUMENT(hint_language_not_support),
        PLAIN(hint_please_turn_on_location),
        WITH_ARGUMENT(hint_spelling_dictionary_missing),
        WITH_ARGUMENT(hint_text_restored),
        WITH_ARGUMENT(hint_text_not_saved),
        WITH_ARGUMENT(hint_typing_incomplete),
        WITH_ARGUMENT(hint_typing_unsupported),
        PLAIN(hint_typing_no_method),
        PLAIN(hint_typing_refused),
        PLAIN(hint_typing_needs_permission),
        PLAIN(hint_write_failed),
        WITH_ARGUMENT(hint_write_success),
        PLAIN(text_about),
        PLAIN(text_agree),
        PLAIN(text_agreement_content),
        PLAIN(text_agreement_privacy),
        PLAIN(text_agreement_title),
        PLAIN(text_agreement_user),
        PLAIN(text_ble_connect),
        PLAIN(text_ble_connect_failed),
        PLAIN(text_ble_disconnect),
        PLAIN(text_ble_turn_off),
        PLAIN(text_ble_unavailable),
        PLAIN(text_cancel),
        PLAIN(text_confirm),
        PLAIN(text_connect),
        PLAIN(text_connected),
        PLAIN(text_copyright),
        PLAIN(text_disagree),
        PLAIN(text_disconnect),
        PLAIN(text_interface_language),
        PLAIN(text_line_per_scan),
        PLAIN(text_pdf),
        PLAIN(text_read_voice),
        PLAIN(text_reading),
        PLAIN(text_reading_text_size),
        PLAIN(text_reading_line_spacing),
        PLAIN(text_reading_letter_spacing),
        PLAIN(text_reading_font),
        PLAIN(text_reading_font_interface),
        PLAIN(text_reading_font_dyslexia),
        PLAIN(text_reading_tint),
        PLAIN(text_reading_tint_none),
        PLAIN(text_reading_tint_cream),
        PLAIN(text_reading_tint_blue),
        PLAIN(text_reading_tint_green),
        PLAIN(text_reading_tint_rose),
        PLAIN(text_reading_line),
        PLAIN(text_scan_for_pc),
        PLAIN(text_scan_for_phone),
        PLAIN(text_scan_language),
        PLAIN(text_scan_qr_code),
        PLAIN(text_scan_scanpan),
        PLAIN(text_select_language),
        PLAIN(text_settings),
        PLAIN(text_speech_speed),
        PLAIN(text_spell_check),
        PLAIN(text_spelling_add),
        PLAIN(text_spelling_ignore),
        PLAIN(text_spelling_next),
        PLAIN(text_spelling_no_suggestions),
        PLAIN(text_txt),
        PLAIN(text_speak_each_line),
        PLAIN(text_previous_sentence),
        PLAIN(text_next_sentence),
        PLAIN(text_keyboard_shortcuts),
        PLAIN(text_key_read_pause),
        PLAIN(text_key_stop),
        PLAIN(text_key_larger_text),
        PLAIN(text_key_smaller_text),
        PLAIN(text_key_normal_text),
        PLAIN(text_key_back),
        PLAIN(text_type_into_windows),
        PLAIN(text_type_after_line),
        PLAIN(text_type_after_space),
        PLAIN(text_type_after_new_line),
        PLAIN(text_type_after_nothing),
        PLAIN(text_typing_status),
        PLAIN(text_url),
        PLAIN(text_user_agreement),
        PLAIN(text_user_policy),
        WITH_ARGUMENT(text_version),
        PLAIN(text_word),
        PLAIN(title_app_name),
        PLAIN(title_scan_qr_code),
    };
    return keys;
}

// Data rows carry only the id as text, and the tests find the getter through it. A mistyped id
// ends the program at once, since qFatal does not return; that is also why nothing is returned
// after it.
const Key& keyNamed(const QString& id) {
    for (const Key& key : allKeys()) {
        if (key.id == id) {
            return key;
        }
    }
    qFatal("unknown key %s", qPrintable(id));
}

// These codes are used as they stand in the names of the .ts and .qm files, and they must equal
// the language each .ts file declares for itself.
const QStringList kLanguages{"en", "de", "es", "fr", "it", "ja"};

// Where a catalogue keeps the English text on purpose; everywhere else a
// translated catalogue must differ from English.
bool keepsEnglish(const QString& language, const QString& key) {
    // The answer binds in both directions: where it is true the text must equal the English one,
    // and where it is false the text must differ. A catalogue that starts translating one of these
    // keys therefore needs a change here as well.
    static const QSet<QString> sameEverywhere{"text_pdf", "text_txt", "text_word", "title_app_name",
                                              "text_url"};
    static const QSet<QString> englishInJapanese{
        "hint_camera_permission", "text_agree",           "text_agreement_content",
        "text_agreement_privacy", "text_agreement_title", "text_agreement_user",
        "text_disagree",          "text_scan_qr_code",    "title_scan_qr_code"};
    // English is compared with itself and so always matches.
    if (language == "en" || sameEverywhere.contains(key)) {
        return true;
    }
    // Of the six, German alone has its own wording for this key.
    if (key == "text_copyright") {
        return language != "de";
    }
    // French shows "Version2.1", letter for letter what English gives, while German puts a blank
    // before the number and so differs.
    if (key == "text_version") { // "Version" + version, as in English
        return language == "fr";
    }
    return language == "ja" && englishInJapanese.contains(key);
}

// A message left at its defaults has three empty strings, so an empty type alone does not prove
// that a translation exists.
struct TsMessage {
    QString source;
    QString translation;
    QString type; // "" for a finished translation
};

// The messages of one .ts catalogue by id, as a translator's tools read them.
QHash<QString, TsMessage> readCatalogue(const QString& language, QString* fileLanguage = nullptr) {
    // The folder comes from the build as a string literal and is joined to the file name when this
    // is compiled.
    QFile file(QStringLiteral(QUILLHUB_L10N_TS_DIR "/messages_%1.ts").arg(language));
    // A file that cannot be read gives no messages and a warning; the callers then fail on the
    // missing keys.
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("cannot open %s", qPrintable(file.fileName()));
        return {};
    }
    QHash<QString, TsMessage> messages;
    QXmlStreamReader xml(&file);
    // Kept across rounds of the loop, because source and translation are elements of their own
    // inside a message and do not repeat its id.
    QString id;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        // Callers that do not ask for the file's language pass null; the element then matches none
        // of the branches and is skipped.
        if (xml.name() == u"TS" && fileLanguage) {
            *fileLanguage = xml.attributes().value("language").toString();
        } else if (xml.name() == u"message") {
            id = xml.attributes().value("id").toString();
            // Entered before its contents are read, so a message without a translation still
            // counts as a key and shows up with an empty text.
            messages.insert(id, {});
        } else if (xml.name() == u"source") {
            messages[id].source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            // The attribute has to be read before the text: readElementText moves the reader on to
            // the closing tag, where the attributes of the opening one are gone.
            messages[id].type = xml.attributes().value("type").toString();
            messages[id].translation = xml.readElementText();
        }
    }
    // The loop also ends on malformed XML, since atEnd() is true after an error. What was read up
    // to there is dropped, so that half a catalogue is not taken for a whole one.
    if (xml.hasError()) {
        qWarning("%s: %s", qPrintable(file.fileName()), qPrintable(xml.errorString()));
        return {};
    }
    return messages;
}

// The numbered places in a text, sorted so that a translation may put them in another order.
// Repeats are kept: "%1 and %1" gives two entries and does not match a message that wants one.
QStringList placeholders(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("%(\\d+)"));
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        found << it.next().captured(0);
    }
    found.sort();
    return found;
}

// A screen as later pages build them: texts set from S, set again on LanguageChange.
class ProbePage : public Page {
public:
    // The three widgets have to exist before retranslate() sets their texts, so that call comes
    // last. The page is their parent and deletes them.
    ProbePage() {
        auto* layout = new QVBoxLayout(this);
        title = new QLabel(this);
        button = new QPushButton(this);
        editor = new QPlainTextEdit(this);
        layout->addWidget(title);
        layout->addWidget(button);
        layout->addWidget(editor);
        retranslate();
    }
    QLabel* title;
    QPushButton* button;
    QPlainTextEdit* editor;
    // Counts language change events only; the first setting of the texts in the constructor is not
    // included.
    int retranslations = 0;

protected:
    // The event goes on to the base class in each case, so Page can still react to a language
    // change and to all other changes.
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) {
            ++retranslations;
            retranslate();
        }
        Page::changeEvent(event);
    }

private:
    // Shared by the constructor and the language change, so both set the same texts. Only the
    // editor's placeholder is replaced; what was typed into it stays.
    void retranslate() {
        const S s = S::of(this);
        title->setText(s.text_settings());
        button->setText(s.text_connect());
        editor->setPlaceholderText(s.hintText());
    }
};

} // namespace

// The loaded language is shared by the whole process: S::load() changes it and S::current() reads
// it. Each test therefore loads what it needs, and cleanup() puts English back. Most tests come in
// pairs, the one ending in _data supplying the rows.
class TestL10n : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // These checks hold only until something loads a language. They sit here because initTestCase
    // runs first, and because cleanup() would already have loaded English before a second ordinary
    // test.
    void initTestCase() {
        // Before any load the texts are English and the lookup's locale is en_US.
        QCOMPARE(MessagesAll::defaultLocale(), QStringLiteral("en_US"));
        QCOMPARE(S::current().text_cancel(), QStringLiteral("cancel"));
        QCOMPARE(S::current().text_version("1.0.0"), QStringLiteral("Version1.0.0"));
    }
    // Runs after each row, also after one that failed and returned early, so a failing language
    // does not carry over into the next row.
    void cleanup() { S::load(QLocale(QLocale::English)); }

    void everyKeyInEveryLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        for (const QString& language : kLanguages) {
            // One row for each pair of language and key, so a failure names both and the other
            // pairs are still checked.
            for (const Key& key : allKeys()) {
                QTest::addRow("%s %s", qPrintable(language), qPrintable(key.id)) << language << key.id;
            }
        }
    }
    // Follows one message through three stations: the translator's file, the compiled catalogue,
    // and the method that shows it. Each is compared with the one before, so the first failing
    // check tells where the text got lost.
    void everyKeyInEveryLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, key);
        const Key& getter = keyNamed(key);
        // The marks make the argument easy to tell from the words around it, and letters outside
        // ASCII have to come through unchanged.
        const QString argument = QStringLiteral("«arg»");

        // The translator's file: a finished, non-empty translation.
        const QHash<QString, TsMessage> catalogue = readCatalogue(language);
        // Has to come first: value() answers a missing key with an empty TsMessage, whose empty
        // type would pass the next check as finished.
        QVERIFY2(catalogue.contains(key), "missing from the .ts catalogue");
        QCOMPARE(catalogue.value(key).type, QString());
        QVERIFY(!catalogue.value(key).translation.isEmpty());

        // The compiled catalogue in App answers the key on its own.
        QTranslator compiled;
        // Loaded on its own and not installed, so the answer comes from this one file whatever
        // language the program is using.
        QVERIFY(compiled.load(QStringLiteral(":/i18n/messages_%1.qm").arg(language)));
        // The catalogues are keyed by message id, so there is no context to name and the id takes
        // the place of the source text.
        const QString stored = compiled.translate(nullptr, key.toUtf8().constData());
        QCOMPARE(stored, catalogue.value(key).translation);

        // And the getter shows it once the language is loaded.
        S::load(QLocale(QLocale::English));
        // Taken while English is loaded and kept as a string of its own; the next load changes
        // what S::current() answers.
        const QString english = getter.get(S::current(), argument);
        S::load(QLocale(language));
        const QString text = getter.get(S::current(), argument);
        // The expected text gets its argument through QString::arg: "Version %1" with «arg»
        // becomes "Version «arg»". Plain messages are compared as they are stored.
        QCOMPARE(text, getter.takesArgument ? QString(stored).arg(argument) : stored);
        // Qt answers an id it cannot find with the id itself, which on screen would look like text
        // but is a missing message.
        QVERIFY2(!text.contains(key), "answered with the bare key");
        if (keepsEnglish(language, key)) {
            // A text that is meant to stay English must match it exactly, so a stray change in one
            // catalogue is noticed as well.
            QCOMPARE(text, english);
        } else {
            QVERIFY2(text != english, "left in English");
        }
    }

    void cataloguesHoldTheSameKeysWithMatchingPlaceholders_data() {
        QTest::addColumn<QString>("language");
        for (const QString& language : kLanguages) {
            QTest::newRow(qPrintable(language)) << language;
        }
    }
    void cataloguesHoldTheSameKeysWithMatchingPlaceholders() {
        QFETCH(QString, language);
        QString fileLanguage;
        const QHash<QString, TsMessage> catalogue = readCatalogue(language, &fileLanguage);
        // Catches a catalogue copied from another language whose header was left as it was.
        QCOMPARE(fileLanguage, language);
        QSet<QString> expected;
        for (const Key& key : allKeys()) {
            expected.insert(key.id);
            // An id that is missing gives an empty message here. For a plain key that passes the
            // placeholder checks, since none are wanted; the comparison of the sets further down
            // reports it.
            const TsMessage message = catalogue.value(key.id);
            // Exactly one %1 or none. A translation that drops it would lose the argument, and one
            // added to a plain message would appear on screen as "%1".
            const QStringList wanted = key.takesArgument ? QStringList{"%1"} : QStringList{};
            QVERIFY2(placeholders(message.source) == wanted, qPrintable(key.id + " source"));
            QVERIFY2(placeholders(message.translation) == wanted, qPrintable(key.id + " translation"));
        }
        const QList<QString> ids = catalogue.keys();
        // Equal sets rule out both kinds of slip: a key missing from the catalogue, and one in the
        // catalogue that the list above does not know.
        QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()), expected);
        // Every catalogue carries the same English source texts.
        const QHash<QString, TsMessage> english = readCatalogue(QStringLiteral("en"));
        for (auto it = catalogue.cbegin(); it != catalogue.cend(); ++it) {
            // An id the English catalogue lacks gives an empty source here, so it fails too unless
            // its own source is empty.
            QCOMPARE(it->source, english.value(it.key()).source);
        }
    }

    // Wordings pinned letter by letter. The other tests compare catalogues with each other and
    // would accept a changed text as long as it is changed everywhere; these rows do not.
    void fixedTexts_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("en cancel lower case") << "en"
                                              << "text_cancel"
                                              << "cancel";
        QTest::newRow("en confirm lower case") << "en"
                                               << "text_confirm"
                                               << "confirm";
        QTest::newRow("fr settings") << "fr"
                                     << "text_settings"
                                     << "Options";
        QTest::newRow("ja about") << "ja"
                                  << "text_about"
                                  << "について";
        QTest::newRow("fr about") << "fr"
                                  << "text_about"
                                  << "A propos de";
        QTest::newRow("it about") << "it"
                                  << "text_about"
                                  << "Informazioni su";
        QTest::newRow("de about") << "de"
                                  << "text_about"
                                  << "Info";
        QTest::newRow("es about") << "es"
                                  << "text_about"
                                  << "Acerca de";
        QTest::newRow("de read voice") << "de"
                                       << "text_read_voice"
                                       << "Vorlesestimme:";
        QTest::newRow("ja read voice") << "ja"
                                       << "text_read_voice"
                                       << "読み上げ音声:";
        QTest::newRow("es disconnect") << "es"
                                       << "text_disconnect"
                                       << "no conectado";
        QTest::newRow("it user agreement") << "it"
                                           << "text_user_agreement"
                                           << "Contratto di licenza con l'utente";
        QTest::newRow("fr interface language") << "fr"
                                               << "text_interface_language"
                                               << "Langue de l'interface";
        QTest::newRow("ja select language") << "ja"
                                            << "text_select_language"
                                            << "言語を選択する";
        QTest::newRow("de confirm") << "de"
                                    << "text_confirm"
                                    << "bestätigen";
        QTest::newRow("ja keeps English") << "ja"
                                          << "title_scan_qr_code"
                                          << "Scan the code";
        // The neighbouring literals join into one string with three line breaks. The pairing steps
        // are split at those breaks elsewhere, so losing one would merge two steps.
        QTest::newRow("en steps keep their line breaks")
            << "en"
            << "text_scan_for_pc"
            << "1. Turn on the Bluetooth of the scanner.\n2. Turn on the scanner ORBIWand Connect to enter "
               "the "
               "pairing state.\n3. Turn on the Bluetooth of this computer.\n4. Return to ORBIWand and "
               "execute "
               "the connection procedure again.";
    }
    void fixedTexts() {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QString, text);
        S::load(QLocale(language));
        // The argument is empty because the rows above name only messages that take none.
        QCOMPARE(keyNamed(key).get(S::current(), {}), text);
    }

    // The desktop's pairing steps share the phone's first two; the third turns on
    // Bluetooth where the program runs, not on a phone.
    void desktopStepsDoNotSendTheUserToAPhone_data() {
        QTest::addColumn<QString>("language");
        for (const QString& language : kLanguages) {
            QTest::newRow(qPrintable(language)) << language;
        }
    }
    // Reads the steps as lines, one for each step. The desktop list has four and the phone list
    // five.
    void desktopStepsDoNotSendTheUserToAPhone() {
        QFETCH(QString, language);
        S::load(QLocale(language));
        const QStringList desktop = S::current().text_scan_for_pc().split(u'\n');
        const QStringList phone = S::current().text_scan_for_phone().split(u'\n');
        // Both lengths are checked before the lines are used: QCOMPARE leaves the function when it
        // fails, so the index 2 below is within both lists.
        QCOMPARE(desktop.size(), 4);
        QCOMPARE(phone.size(), 5);
        // Turning on the scanner's side is the same on both devices, so a correction to one of
        // these two steps must be made in both messages.
        QCOMPARE(desktop.mid(0, 2), phone.mid(0, 2));
        // This is the step where the device itself is named; equal lines would mean the phone's
        // wording was copied to the desktop.
        QVERIFY2(desktop[2] != phone[2], qPrintable(desktop[2]));
    }

    // The agreements carry one name each: the about page's link, the same in brackets in running text, and
    // in the title and the paragraph that ask to accept them. (Japanese keeps the English for the latter.)
    void agreementsAreNamedAlike_data() {
        QTest::addColumn<QString>("language");
        for (const QString& language : kLanguages) {
            // Japanese has the link names translated but the agreement texts in English, so the
            // names could not match there.
            if (language != QLatin1String("ja")) {
                QTest::newRow(qPrintable(language)) << language;
            }
        }
    }
    void agreementsAreNamedAlike() {
        QFETCH(QString, language);
        S::load(QLocale(language));
        const S s = S::current();
        // The brackets belong to the agreement text and not to the link: "X" on the about page is
        // 《X》 here. The outer QString gives both sides of the comparison the same type even where
        // the build makes + return a string builder.
        QCOMPARE(s.text_agreement_user(), QString(u'《' + s.text_user_agreement() + u'》'));
        QCOMPARE(s.text_agreement_privacy(), QString(u'《' + s.text_user_policy() + u'》'));
        // The title uses the name without brackets, so the link's text is what is looked for.
        QVERIFY2(s.text_agreement_title().contains(s.text_user_agreement()),
                 qPrintable(s.text_agreement_title()));
        // The paragraph has to contain the bracketed form exactly. Code that looks for the names
        // in the paragraph to mark them would miss a form that differs by one letter.
        QVERIFY(s.text_agreement_content().contains(s.text_agreement_user()));
        QVERIFY(s.text_agreement_content().contains(s.text_agreement_privacy()));
    }

    void argumentMessages_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("text");
        // Has a blank and a letter outside ASCII, which must both arrive in the message unchanged.
        const QString path = QStringLiteral("/Users/ana/Documents/ORBIwand/1712345678901 ü.txt");
        // Whether a blank stands before the number is up to each catalogue: English gives
        // "Version1.0.0", German below "Version 1.0.0". The rows hold both forms, so tidying one
        // of them is noticed.
        QTest::newRow("en version, no blank") << "en"
                                              << "text_version"
                                              << "1.0.0"
                                              << "Version1.0.0";
        QTest::newRow("de version, blank") << "de"
                                           << "text_version"
                                           << "1.0.0"
                                           << "Version 1.0.0";
        QTest::newRow("es version, blank") << "es"
                                           << "text_version"
                                           << "1.0.0"
                                           << "Versión 1.0.0";
        QTest::newRow("fr version, no blank") << "fr"
                                              << "text_version"
                                              << "2.1"
                                              << "Version2.1";
        QTest::newRow("it version") << "it"
                                    << "text_version"
                                    << "2.1"
                                    << "Versione2.1";
        QTest::newRow("ja version") << "ja"
                                    << "text_version"
                                    << "2.1"
                                    << "バージョン2.1";
        QTest::newRow("en write success") << "en"
                                          << "hint_write_success" << path << "Download successful to " + path;
        QTest::newRow("de write success")
            << "de"
            << "hint_write_success" << path << "Download erfolgreich zu " + path;
        QTest::newRow("es write success") << "es"
                                          << "hint_write_success" << path << "Descarga exitosa a " + path;
        QTest::newRow("fr write success") << "fr"
                                          << "hint_write_success" << path << "Enregistré dans " + path;
        QTest::newRow("it write success") << "it"
                                          << "hint_write_success" << path << "Salvato in " + path;
        // The argument opens the sentence here, so the message cannot be put together as a fixed
        // beginning plus the path.
        QTest::newRow("ja write success, path first")
            << "ja"
            << "hint_write_success" << path << path + "へのダウンロードに成功しました";
        QTest::newRow("en pack") << "en"
                                 << "hint_language_not_support"
                                 << "Thai"
                                 << "Thai language pack not downloaded";
        QTest::newRow("de pack") << "de"
                                 << "hint_language_not_support"
                                 << "Thai"
                                 << "Thai Sprachpaket nicht heruntergeladen";
        // Here words stand on both sides of the argument.
        QTest::newRow("es pack, argument inside") << "es"
                                                  << "hint_language_not_support"
                                                  << "Thai"
                                                  << "El paquete de idiomas Thai no se ha descargado";
        QTest::newRow("fr pack") << "fr"
                                 << "hint_language_not_support"
                                 << "Thai"
                                 << "Thai language pack non téléchargé";
        QTest::newRow("it pack") << "it"
                                 << "hint_language_not_support"
                                 << "Thai"
                                 << "Thai language pack non scaricato";
        QTest::newRow("ja pack") << "ja"
                                 << "hint_language_not_support"
                                 << "タイ語"
                                 << "タイ語言語パックがダウンロードされていません";
        // The argument is text, never a template: a "%1" in a path stays as it is.
        QTest::newRow("percent in the path") << "de"
                                             << "hint_write_success"
                                             << "/tmp/%1 %2.txt"
                                             << "Download erfolgreich zu /tmp/%1 %2.txt";
        // An empty argument leaves the rest of the message as it is, down to the blank in front of
        // the missing number.
        QTest::newRow("empty version") << "es"
                                       << "text_version"
                                       << ""
                                       << "Versión ";
    }
    void argumentMessages() {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QString, argument);
        QFETCH(QString, text);
        S::load(QLocale(language));
        // One argument is filled in once. With the path "/tmp/%1 %2.txt", a second pass over the
        // result would take the %1 of the path for a place of its own and change it.
        QCOMPARE(keyNamed(key).get(S::current(), argument), text);
    }

    void websiteShownIsTheOneOpened_data() {
        QTest::addColumn<QString>("language");
        for (const QString& language : kLanguages) {
            QTest::newRow(qPrintable(language)) << language;
        }
    }
    void websiteShownIsTheOneOpened() {
        QFETCH(QString, language);
        S::load(QLocale(language));
        // The address exists twice, as a message to be shown and as a setting, and nothing but
        // this comparison ties the two together. It runs per language because each catalogue holds
        // its own copy.
        QCOMPARE(S::current().text_url(), AppSettings::websiteAddress());
    }

    void canonicalForm_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("canonical");
        QTest::addColumn<QString>("language");
        // The dash becomes an underscore and the region goes to upper case, while the short form
        // keeps the language alone.
        QTest::newRow("dash, lower-case region") << "en-us"
                                                 << "en_US"
                                                 << "en";
        QTest::newRow("underscore") << "de_ch"
                                    << "de_CH"
                                    << "de";
        QTest::newRow("already canonical") << "de_CH"
                                           << "de_CH"
                                           << "de";
        QTest::newRow("no region") << "de"
                                   << "de"
                                   << "de";
        // A name without a region is left as written in its canonical form, but the short form is
        // lower case: "EN" stays "EN" and shortens to "en".
        QTest::newRow("upper-case language only") << "EN"
                                                  << "EN"
                                                  << "en";
        // The language is cut at the separator and not after two letters, or "fil" would turn into
        // "fi", which is Finnish.
        QTest::newRow("three-letter language") << "fil-ph"
                                               << "fil_PH"
                                               << "fil";
        // An empty name gives empty results in both forms.
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void canonicalForm() {
        QFETCH(QString, name);
        QFETCH(QString, canonical);
        QFETCH(QString, language);
        QCOMPARE(MessagesAll::canonicalizedLocale(name), canonical);
        QCOMPARE(MessagesAll::shortLocale(name), language);
    }

    // The rows fix the order in which names are tried: as given, then in canonical form, then the
    // language alone. After that come other codes for the same language. Each row lists which
    // names are known, so the order can be seen apart from the real catalogues.
    void resolution_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("known");
        QTest::addColumn<QString>("resolved"); // "" for none
        const QStringList six{"de", "en", "es", "fr", "it", "ja"};
        QTest::newRow("exact") << "de" << six << "de";
        QTest::newRow("region dropped") << "de_CH" << six << "de";
        QTest::newRow("dash and region") << "fr-ca" << six << "fr";
        QTest::newRow("upper case") << "EN" << six << "en";
        QTest::newRow("no catalogue") << "zh" << six << "";
        QTest::newRow("no catalogue with region") << "zh_TW" << six << "";
        QTest::newRow("empty") << "" << six << "";
        // Both names are known and the one given wins, before any tidying.
        QTest::newRow("name before its canonical form")
            << "en-us" << QStringList{"en-us", "en_US"} << "en-us";
        // "en" stands first in the list, yet "en_US" is chosen: what counts is the order of the
        // attempts, not the order of the known names.
        QTest::newRow("canonical before the language") << "en-us" << QStringList{"en", "en_US"} << "en_US";
        // Hebrew has an old code and a current one, "iw" and "he". The two rows go from one to the
        // other in both directions, so either spelling finds a catalogue filed under the other.
        QTest::newRow("deprecated code swapped") << "iw_IL" << QStringList{"he"} << "he";
        QTest::newRow("current code swapped back") << "he" << QStringList{"iw"} << "iw";
        // The code is swapped and the region still brought into form: "in-id" leads to "id_ID",
        // not just to "id".
        QTest::newRow("deprecated code keeps its region") << "in-id" << QStringList{"id_ID"} << "id_ID";
        QTest::newRow("nb for no") << "no_NO" << QStringList{"nb_NO"} << "nb_NO";
        QTest::newRow("fil for tl") << "tl" << QStringList{"fil"} << "fil";
    }
    void resolution() {
        QFETCH(QString, name);
        QFETCH(QStringList, known);
        QFETCH(QString, resolved);
        // The lookup knows no list of its own here; it asks this function about one candidate
        // after another. The list is captured by reference, which holds because the call ends
        // before the row does.
        const std::optional<QString> result = MessagesAll::verifiedLocale(
            name, [&known](const QString& candidate) { return known.contains(candidate); });
        QCOMPARE(result.value_or(QString()), resolved);
        // value_or turns "nothing found" into an empty string, so the line above could not tell it
        // from a found empty name. This one can.
        QCOMPARE(result.has_value(), !resolved.isEmpty());
    }

    void registry_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("code");
        QTest::newRow("region ignored") << "de_CH" << true << "de";
        QTest::newRow("upper case") << "EN" << true << "en";
        QTest::newRow("japanese with region") << "ja_JP" << true << "ja";
        QTest::newRow("no catalogue") << "zh" << false << "";
        QTest::newRow("empty") << "" << false << "";
    }
    void registry() {
        QFETCH(QString, name);
        QFETCH(bool, found);
        QFETCH(QString, code);
        // The answer tells whether a catalogue stands behind the name: "de_CH" and "EN" have one,
        // "zh" and the empty name do not.
        QCOMPARE(MessagesAll::initializeMessages(name), found);
        if (found) {
            QVERIFY(MessagesAll::registered(code));
            // The catalogue is filed under its bare code, and both ways of asking for that code
            // must lead to the same one.
            QCOMPARE(MessagesAll::registered(code), MessagesAll::_findExact(code));
        }
        // A name that was not found must not have left an entry behind; for names that were found
        // this line asks nothing.
        QVERIFY(!MessagesAll::registered(name.toLower()) || found);
        // Exact comparison only when asking for a catalogue by code.
        QVERIFY(!MessagesAll::_findExact(QStringLiteral("DE")));
        QVERIFY(!MessagesAll::_findExact(QStringLiteral("de_CH")));
        // This lookup goes through the resolving of names and so finds "de" for "de_CH", which the
        // exact one just refused.
        QVERIFY(MessagesAll::_findGeneratedMessagesFor(QStringLiteral("de_CH")));
    }

    void loadLocale_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("defaultLocale");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("version");
        // A QLocale made from German alone calls itself de_DE in Qt, yet the rows expect plain
        // "de". A region other than the usual one stays, as "de_CH" in the next row shows.
        QTest::newRow("de") << QLocale(QLocale::German) << "de"
                            << "Einstellungen"
                            << "Version 3";
        QTest::newRow("de_CH keeps its region for the lookup")
            << QLocale(QLocale::German, QLocale::Switzerland) << "de_CH"
            << "Einstellungen"
            << "Version 3";
        QTest::newRow("es_MX") << QLocale(QLocale::Spanish, QLocale::Mexico) << "es_MX"
                               << "Configuración"
                               << "Versión 3";
        QTest::newRow("fr") << QLocale(QLocale::French) << "fr"
                            << "Options"
                            << "Version3";
        QTest::newRow("ja") << QLocale(QLocale::Japanese) << "ja"
                            << "設定"
                            << "バージョン3";
        QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "en_GB"
                               << "Settings"
                               << "Version3";
        // Two results part here: the lookup's locale is "zh", as asked for, while the texts come
        // from the English catalogue.
        QTest::newRow("zh has no catalogue: English") << QLocale(QLocale::Chinese) << "zh"
                                                      << "Settings"
                                                      << "Version3";
        QTest::newRow("zh_TW has no catalogue: English")
            << QLocale(QLocale::Chinese, QLocale::Taiwan) << "zh_TW"
            << "Settings"
            << "Version3";
    }
    void loadLocale() {
        QFETCH(QLocale, locale);
        QFETCH(QString, defaultLocale);
        QFETCH(QString, settings);
        QFETCH(QString, version);
        // Start from another language, so that an unsupported locale must really fall back.
        S::load(QLocale(QLocale::Italian));
        // Makes sure the starting point really is Italian; otherwise an English result could be
        // left over instead of being chosen.
        QCOMPARE(S::current().text_settings(), QStringLiteral("Impostazioni"));
        const S loaded = S::load(locale);
        QCOMPARE(MessagesAll::defaultLocale(), defaultLocale);
        // The object returned by load() and the one from S::current() have to show the same
        // language, as callers may use either.
        QCOMPARE(loaded.text_settings(), settings);
        QCOMPARE(S::current().text_settings(), settings);
        // The version message tells languages apart where the settings text is not enough, and
        // shows that messages with an argument switch too.
        QCOMPARE(S::current().text_version("3"), version);
    }

    void delegateSupportsLanguagesNotRegions_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("supported");
        QTest::newRow("en") << QLocale(QLocale::English) << true;
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << true;
        QTest::newRow("de_CH") << QLocale(QLocale::German, QLocale::Switzerland) << true;
        QTest::newRow("ja") << QLocale(QLocale::Japanese) << true;
        QTest::newRow("es_AR") << QLocale(QLocale::Spanish, QLocale::Argentina) << true;
        QTest::newRow("zh") << QLocale(QLocale::Chinese) << false;
        QTest::newRow("pt_BR") << QLocale(QLocale::Portuguese, QLocale::Brazil) << false;
        // The C locale has no language of its own, so it is not taken for English.
        QTest::newRow("C") << QLocale::c() << false;
    }
    // Support is decided by language: de_CH and es_AR count although the catalogues are filed
    // under "de" and "es" alone.
    void delegateSupportsLanguagesNotRegions() {
        QFETCH(QLocale, locale);
        QFETCH(bool, supported);
        const auto delegate = S::delegate();
        QCOMPARE(delegate->isSupported(locale), supported);
        QVERIFY(!delegate->shouldReload());
        // The delegate and the application each offer a list, and the two must agree, or a
        // language could be offered that the delegate does not load.
        QCOMPARE(AppLocalizationDelegate::supportedLocales(), MyApp::supportedLocales());
    }

    void liveSwitchRetranslatesOpenScreensInPlace() {
        TestEngine engine;
        ProbePage* home = nullptr;
        // The app creates its first page through this function, and the assignment inside hands
        // the test a pointer to it. Until then home is null, so the wait for isBuilt() below has
        // to come before its first use.
        MyApp app([&home] { return home = new ProbePage; });
        app.resize(640, 480);
        app.show();
        QTRY_VERIFY(app.isBuilt());
        QCOMPARE(home->title->text(), QStringLiteral("Settings"));

        auto* top = new ProbePage;
        app.navigator().push(top);
        TextController& scanned = app.scope().bleResultProvider().textController();
        // Three texts that a rebuild would lose in different ways: typed into the lower page,
        // scanned into the shared controller, and typed into the page on top.
        home->editor->setPlainText(QStringLiteral("notes on the first page"));
        app.scope().bleResultProvider().updateState(QStringLiteral("Gescannt: Grüße 日本 "));
        top->editor->setPlainText(QStringLiteral("typed by hand"));
        QVERIFY(S::maybeOf(top));
        QVERIFY(!S::maybeOf(nullptr));

        LanguageProvider& language = app.scope().languageProvider();
        language.changeLanguage(QLocale(QLocale::Japanese));
        // Code without a widget sees the new texts at once...
        QCOMPARE(S::current().text_ble_turn_off(), QStringLiteral("Bluetoothをオンにしてください"));
        // ...and every open screen, the hidden one below included, sets its texts again.
        QTRY_COMPARE(top->title->text(), QStringLiteral("設定"));
        // Waits as well, because the change reaches the pages through the event loop and need not
        // arrive at both at the same moment.
        QTRY_COMPARE(home->title->text(), QStringLiteral("設定"));
        // No waiting needed from here: retranslate() sets the title before the other texts in the
        // same call, so once the title has changed the rest has too.
        QCOMPARE(top->button->text(), QStringLiteral("接続"));
        QCOMPARE(home->editor->placeholderText(), QStringLiteral("スキャンした内容がここに表示されます"));
        QCOMPARE(S::of(home).text_about(), QStringLiteral("について"));

        // Nothing was rebuilt: same pages, same stack, same text.
        QCOMPARE(app.navigator().depth(), 2);
        // The same pointer as before the switch, so the page itself was kept and not replaced by
        // an equal one.
        QCOMPARE(app.navigator().top(), top);
        QCOMPARE(scanned.text(), QStringLiteral("Gescannt: Grüße 日本 "));
        QCOMPARE(home->editor->toPlainText(), QStringLiteral("notes on the first page"));
        QCOMPARE(top->editor->toPlainText(), QStringLiteral("typed by hand"));

        language.changeLanguage(QLocale(QLocale::German, QLocale::Switzerland));
        QTRY_COMPARE(top->title->text(), QStringLiteral("Einstellungen"));
        // Taken once German has arrived, so the comparison below sees only what the next call
        // brings about.
        const int retranslations = top->retranslations;
        // The same language again (another region) loads nothing new and retranslates nothing.
        language.changeLanguage(QLocale(QLocale::German));
        // Nothing is expected to happen, so there is no condition to wait for. The pause runs the
        // event loop and gives an unwanted language change the time to arrive before the count is
        // compared.
        QTest::qWait(50);
        QCOMPARE(top->retranslations, retranslations);

        language.changeLanguage(QLocale(QLocale::English));
        // Back to the first language, which shows that a switch can be repeated and that text
        // typed by hand has outlived all of them.
        QTRY_COMPARE(home->title->text(), QStringLiteral("Settings"));
        QCOMPARE(top->button->text(), QStringLiteral("Connect"));
        QCOMPARE(top->editor->toPlainText(), QStringLiteral("typed by hand"));
    }
};

QTEST_MAIN(TestL10n)
#include "tst_l10n.moc"
