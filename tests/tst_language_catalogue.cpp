// The language catalogue: the language list asset, its damaged forms, the
// default scan language, interface locales, the version and the selection record.

#include "runtime/engine.h"
#include "tests/support/test_engine.h"
#include "ui/base/app_runtime.h"
#include "ui/languages/language_entry.h"
#include "ui/languages/language_selection.h"
#include "ui/languages/ui_utils.h"
#include "ui/log/logger_utils.h"
#include "ui/settings/shared_pre_utils.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// The order counts: assetEntriesHaveTheSevenKeys compares it, with langId in front, against the
// key order in the asset. assetWith fills these same keys, so adding a language here changes both
// the check on the real asset and the generated ones.
const QStringList kSubnameKeys{"subname_en", "subname_ja", "subname_de",
                               "subname_fr", "subname_it", "subname_es"};

// Parses the asset independently of UIUtils::getConfigLanguages, so that loader can be checked
// against it. Nothing is thrown on bad text: an unreadable file gives a null value and a syntax
// error a discarded one, and is_object() is false for both. ordered_json keeps the keys in file
// order, which a plain nlohmann::json would sort.
Json assetJson() {
    QFile file(UIUtils::languageAsset());
    if (!file.open(QIODevice::ReadOnly)) {
        return Json();
    }
    const QByteArray text = file.readAll();
    return Json::parse(text.cbegin(), text.cend(), nullptr, false);
}

} // namespace

// Qt Test calls init and cleanup around each data row as well as around each plain test, so every
// row starts on a new engine with its log folder cleared. That is what lets the tests expect exact
// numbers of log lines.
class TestLanguageCatalogue : public QObject {
    Q_OBJECT
private:
    // Set by init and dropped by cleanup. logFolder and logged read the folders through it, so
    // neither may be called after it has been reset, as happens inside
    // versionWithoutPackageInformationFails.
    std::unique_ptr<TestEngine> m_engine;
    // Belongs to the test object, not to a row, so files written here stay until the whole run
    // ends. writeAsset therefore has to give each file a name of its own.
    QTemporaryDir m_assets;

    QString logFolder() const {
        return m_engine->directories().documentsDirectory() + QStringLiteral("/ORBIwand");
    }
    // How many lines of today's log start with `label`.
    int logged(const QString& label) {
        return loggedCount(m_engine->directories().documentsDirectory(), label);
    }
    // Writes the bytes unchanged to a new file and returns its path. The counter is static and
    // goes on across rows: the first call gives language_1.json, the next language_2.json. Empty
    // content still creates a file, because writing 0 bytes matches a size of 0. A failed write
    // yields a warning, and the path is returned all the same.
    QString writeAsset(const QByteArray& content) {
        static int counter = 0;
        const QString path = m_assets.filePath(QStringLiteral("language_%1.json").arg(++counter));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            qWarning("cannot write %s", qPrintable(path));
        }
        return path;
    }
    // Builds a well-formed asset with the given ids in the given order. The names are fillers that
    // repeat for all six languages, such as "name of ja-JP", since the tests using it look at ids
    // and not at names.
    QByteArray assetWith(const QStringList& ids) {
        // Made an array explicitly: with no ids the list must be dumped as [] and not as null,
        // which would be a damaged asset instead of an empty one.
        Json list = Json::array();
        for (const QString& id : ids) {
            Json entry{{"langId", id.toStdString()}};
            for (const QString& key : kSubnameKeys) {
                entry[key.toStdString()] = ("name of " + id).toStdString();
            }
            list.push_back(entry);
        }
        return QByteArray::fromStdString(Json{{"language", list}}.dump());
    }

private Q_SLOTS:
    // The engine comes first because both paths below are asked from it. Clearing the log folder
    // keeps lines of an earlier row out of the counts.
    void init() {
        m_engine = std::make_unique<TestEngine>();
        QDir(logFolder()).removeRecursively();
        QFile::remove(m_engine->directories().executableDirectory() + QStringLiteral("/cache.txt"));
    }
    // Resetting is harmless when the pointer is already null, as it is after
    // versionWithoutPackageInformationFails.
    void cleanup() { m_engine.reset(); }

    // Checks the packed asset itself, without the loader. A failed QVERIFY leaves the function at
    // once, so each check protects the accesses that follow it.
    void assetEntriesHaveTheSevenKeys() {
        const Json asset = assetJson();
        QVERIFY2(asset.is_object(), "the asset is not a JSON object");
        // contains() has to come first: the value is const, and operator[] on a const object
        // requires the key to exist.
        QVERIFY(asset.contains("language") && asset["language"].is_array());
        const Json& languages = asset["language"];
        QVERIFY(languages.size() >= 30);

        // Two or three small letters, a hyphen and two capitals: "en-US" and "fil-PH" pass, while
        // "en", "en-us" and "zh-Hans" do not.
        static const QRegularExpression idForm(QStringLiteral("^[a-z]{2,3}-[A-Z]{2}$"));
        QSet<QString> ids;
        // Names already met, grouped by subname key. The grouping permits the same word in two
        // interface languages, such as "Italiano" in both Italian and Spanish, and still catches a
        // repeat within one of them.
        QHash<QString, QSet<QString>> namesPerLanguage;
        for (const Json& entry : languages) {
            QVERIFY(entry.is_object());
            QStringList keys;
            for (const auto& [key, value] : entry.items()) {
                keys << QString::fromStdString(key);
                QVERIFY2(value.is_string() && !value.get<std::string>().empty(), key.c_str());
            }
            // Comparing lists rather than sets rejects a missing key, an additional key and a
            // changed order alike.
            QCOMPARE(keys, QStringList{"langId"} + kSubnameKeys);
            const QString id = QString::fromStdString(entry["langId"].get<std::string>());
            QVERIFY2(idForm.match(id).hasMatch(), qPrintable(id));
            QVERIFY2(!ids.contains(id), qPrintable("twice: " + id));
            ids.insert(id);
            // Rows are told apart by their names: no two entries share one in any language.
            for (const QString& key : kSubnameKeys) {
                const QString name = QString::fromStdString(entry[key.toStdString()].get<std::string>());
                QVERIFY2(!namesPerLanguage[key].contains(name), qPrintable(key + " twice: " + name));
                namesPerLanguage[key].insert(name);
            }
        }
        // The first six are the ids that defaultConfigLanguage expects for the six interface
        // codes; without one of them that interface language would have no default. The table of
        // display names below relies on several of the others.
        for (const char* named :
             {"en-US", "ja-JP", "de-DE", "fr-FR", "it-IT", "es-ES", "zh-CN", "zh-HK", "zh-TW", "ko-KR"}) {
            QVERIFY2(ids.contains(QString::fromLatin1(named)), named);
        }
    }

    // The non-ASCII names are read as UTF-8 when they go into a QString column, so this source has
    // to stay UTF-8. Comparison is exact, down to the bracket without a space before it in
    // "English(US)".
    void displayNamesInEachInterfaceLanguage_data() {
        QTest::addColumn<QString>("langId");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("Korean in German") << "ko-KR"
                                          << "de"
                                          << "Koreanisch";
        QTest::newRow("Korean in Japanese") << "ko-KR"
                                            << "ja"
                                            << "韓国語";
        QTest::newRow("German in English") << "de-DE"
                                           << "en"
                                           << "German";
        QTest::newRow("German in German") << "de-DE"
                                          << "de"
                                          << "Deutsch";
        QTest::newRow("Japanese in Japanese") << "ja-JP"
                                              << "ja"
                                              << "日本語";
        QTest::newRow("French in French") << "fr-FR"
                                          << "fr"
                                          << "Français";
        QTest::newRow("Italian in Spanish") << "it-IT"
                                            << "es"
                                            << "Italiano";
        QTest::newRow("US English as the home page shows it") << "en-US"
                                                              << "en"
                                                              << "English(US)";
        QTest::newRow("Spanish of Spain in Spanish") << "es-ES"
                                                     << "es"
                                                     << "Español(España)";
        QTest::newRow("Simplified Chinese in French") << "zh-CN"
                                                      << "fr"
                                                      << "Chinois(simplifié)";
        QTest::newRow("Chinese of Taiwan in Italian") << "zh-TW"
                                                      << "it"
                                                      << "Cinese(Taiwan)";
        QTest::newRow("Chinese of Hong Kong in Japanese") << "zh-HK"
                                                          << "ja"
                                                          << "中国語(香港)";
    }
    void displayNamesInEachInterfaceLanguage() {
        QFETCH(QString, langId);
        QFETCH(QString, code);
        QFETCH(QString, name);
        // value() is taken without a check because a failed load carries an empty list; the search
        // then finds nothing and the QVERIFY below reports it.
        const QList<LanguageEntry> entries = wait(UIUtils::getConfigLanguages()).value();
        const auto entry =
            std::find_if(entries.cbegin(), entries.cend(),
                         [&langId](const LanguageEntry& each) { return each.langId == langId; });
        // Must stand before the iterator is used, since the end iterator may not be dereferenced.
        QVERIFY(entry != entries.cend());
        QCOMPARE(entry->subname(code), name);
        // The map form has to carry the same name under the key that subnameKey builds from the
        // code, so both ways of reading an entry agree.
        QCOMPARE(entry->toMap().value(LanguageEntry::subnameKey(code)).toString(), name);
    }

    // Compares the loader's result with the separate parse, index by index, so an entry that was
    // dropped, sorted or moved shows up.
    void configLanguagesKeepAssetOrder() {
        const Result<QList<LanguageEntry>> loaded = wait(UIUtils::getConfigLanguages());
        QVERIFY2(loaded, qPrintable(loaded.error()));
        const QList<LanguageEntry>& entries = loaded.value();
        const Json asset = assetJson();
        const Json& languages = asset["language"];
        // Equal sizes are settled before the loop, which uses one index for both lists. The cast
        // is there because Qt sizes are signed and those of the JSON library are not.
        QCOMPARE(static_cast<std::size_t>(entries.size()), languages.size());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const Json& raw = languages[static_cast<std::size_t>(i)];
            QCOMPARE(entries[i].langId, QString::fromStdString(raw["langId"].get<std::string>()));
            QCOMPARE(entries[i].subnames.size(), 6);
            for (const QString& code : LanguageEntry::interfaceCodes()) {
                QCOMPARE(entries[i].subname(code),
                         QString::fromStdString(
                             raw[LanguageEntry::subnameKey(code).toStdString()].get<std::string>()));
            }
        }
        // A successful load leaves no failure line behind.
        QCOMPARE(logged("get config languages failed: "), 0);
    }

    void damagedAssetFailsWithOneLogLine_data() {
        QTest::addColumn<QByteArray>("content"); // null: no file at all
        QTest::newRow("missing file") << QByteArray();
        // QByteArray("") is empty but not null, so this row writes a file of zero bytes, whereas
        // QByteArray() above leaves the file out altogether.
        QTest::newRow("empty file") << QByteArray("");
        QTest::newRow("not JSON") << QByteArray("language: en-US");
        QTest::newRow("cut short") << QByteArray(R"({"language":[{"langId":"en-US")");
        // The byte 0xff cannot occur in UTF-8. The escaped quote right after it also ends the hex
        // escape, which would otherwise take in following hex digits.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"language\":[{\"langId\":\"en-\xff\"}]}");
        QTest::newRow("top level a list") << QByteArray(R"([{"langId":"en-US"}])");
        QTest::newRow("no language key") << QByteArray(R"({"languages":[]})");
        QTest::newRow("language an object") << QByteArray(R"({"language":{"langId":"en-US"}})");
        QTest::newRow("language a text") << QByteArray(R"({"language":"en-US"})");
        QTest::newRow("language null") << QByteArray(R"({"language":null})");
        // langId is the required key. Missing names alone are no damage, as
        // sparseButValidAssetIsTakenAsItIs shows.
        QTest::newRow("entry without langId") << QByteArray(R"({"language":[{"subname_en":"English"}]})");
        QTest::newRow("langId a number") << QByteArray(R"({"language":[{"langId":1}]})");
        QTest::newRow("langId null") << QByteArray(R"({"language":[{"langId":null}]})");
        // One bad entry fails the whole load: the good "en-US" before it must not come back as a
        // partial list.
        QTest::newRow("an entry not an object") << QByteArray(R"({"language":[{"langId":"en-US"},"de-DE"]})");
    }
    void damagedAssetFailsWithOneLogLine() {
        QFETCH(QByteArray, content);
        // writeAsset names its files language_<number>.json, so absent.json cannot exist in this
        // folder.
        const QString path =
            content.isNull() ? m_assets.filePath(QStringLiteral("absent.json")) : writeAsset(content);
        const Result<QList<LanguageEntry>> entries = wait(UIUtils::getConfigLanguages(path));
        QVERIFY(!entries);
        QVERIFY(entries.value().isEmpty());
        // The label holds the path and the error text, so the count also proves that the log line
        // and the returned error say the same. It is taken before the next call, which is given
        // the same damaged path.
        QCOMPARE(logged("get config languages failed: " + path + " " + entries.error()), 1);
        // The default language then is "" without reading the settings.
        QCOMPARE(wait(UIUtils::getDefaultConfigLanguage(path)), QString());
        // The "get cache path:" line serves as the sign that the settings were read;
        // defaultConfigLanguage uses it in the same way.
        QCOMPARE(logged("get cache path:"), 0);
    }

    // Marks the lenient side of the loader: unknown keys such as "version" and "extra" are
    // ignored, the id "xx-YY" is accepted, and a name that is absent reads as an empty string
    // instead of failing the load.
    void sparseButValidAssetIsTakenAsItIs() {
        const QString path = writeAsset(
            R"({"version":2,"language":[{"langId":"xx-YY"},{"langId":"en-US","subname_en":"English","extra":1}]})");
        const Result<QList<LanguageEntry>> loaded = wait(UIUtils::getConfigLanguages(path));
        QVERIFY2(loaded, qPrintable(loaded.error()));
        const QList<LanguageEntry>& entries = loaded.value();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].langId, QStringLiteral("xx-YY"));
        QCOMPARE(entries[0].subname(QStringLiteral("en")), QString());
        QCOMPARE(entries[1].subname(QStringLiteral("en")), QStringLiteral("English"));
        QCOMPARE(logged("get config languages failed: "), 0);
    }

    // A code matches one fixed id, and there is no fallback to the first entry or to another
    // region. "ja" with en-US, de-DE and zh-CN gives "", and "en" with en-GB alone gives "" too.
    void defaultConfigLanguage_data() {
        QTest::addColumn<QString>("stored"); // "" leaves nothing stored
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("settingsRead");
        QTest::newRow("ja, ja-JP not first")
            << "ja" << QStringList{"en-US", "de-DE", "ja-JP"} << "ja-JP" << true;
        QTest::newRow("ja without ja-JP") << "ja" << QStringList{"en-US", "de-DE", "zh-CN"} << "" << true;
        QTest::newRow("zh is none of the six") << "zh" << QStringList{"en-US", "zh-CN"} << "" << true;
        QTest::newRow("upper-case code") << "JA" << QStringList{"ja-JP"} << "" << true;
        QTest::newRow("code with region") << "de-DE" << QStringList{"de-DE"} << "" << true;
        // With nothing stored the code counts as "en", so en-US is chosen although de-DE stands
        // first in the list.
        QTest::newRow("nothing stored is en") << "" << QStringList{"de-DE", "en-US"} << "en-US" << true;
        QTest::newRow("en wants en-US, not en-GB") << "en" << QStringList{"en-GB"} << "" << true;
        QTest::newRow("de") << "de" << QStringList{"de-DE"} << "de-DE" << true;
        QTest::newRow("fr") << "fr" << QStringList{"fr-CA", "fr-FR"} << "fr-FR" << true;
        QTest::newRow("it") << "it" << QStringList{"it-IT"} << "it-IT" << true;
        QTest::newRow("es") << "es" << QStringList{"es-MX", "es-ES"} << "es-ES" << true;
        // An empty list is valid JSON, unlike the damaged forms, yet it also ends in "" before the
        // settings are touched.
        QTest::newRow("empty list: settings not read") << "ja" << QStringList{} << "" << false;
    }
    void defaultConfigLanguage() {
        QFETCH(QString, stored);
        QFETCH(QStringList, ids);
        QFETCH(QString, result);
        QFETCH(bool, settingsRead);
        // Skipping the call leaves the setting absent, which is a different case from storing an
        // empty code.
        if (!stored.isEmpty()) {
            QVERIFY(wait(SharedPreUtils::setAppLanguage(stored)));
        }
        const QString path = writeAsset(assetWith(ids));
        // The lines of the set above are written by the log thread: let them land before clearing.
        LoggerUtils::flush();
        // Storing the language may itself log lines that are counted below, so the folder is
        // emptied between that call and the one under test.
        QDir(logFolder()).removeRecursively();

        QCOMPARE(wait(UIUtils::getDefaultConfigLanguage(path)), result);
        // Labels match as prefixes, so this count and the next work together. For "ja-JP" the
        // first finds the line with that result and the second shows that no line with another
        // result exists. For an empty result both labels are identical.
        QCOMPARE(logged("get default config language:" + result), 1);
        QCOMPARE(logged("get default config language:"), 1);
        // Just the presence of such lines matters, not their number, so the count is reduced to a
        // bool before the comparison.
        QCOMPARE(logged("get cache path:") > 0, settingsRead);
    }

    // Same lookup without a path, which ties the mapping to the ids really present in the packed
    // asset and not to generated ones.
    void defaultConfigLanguageFromThePackedAsset() {
        QVERIFY(wait(SharedPreUtils::setAppLanguage(QStringLiteral("it"))));
        QCOMPARE(wait(UIUtils::getDefaultConfigLanguage()), QStringLiteral("it-IT"));
    }

    // Only an exact lower-case code out of the six selects its language; other input falls back to
    // English. So "de-DE" gives English and not German, and " ja" is not trimmed.
    void localeForCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QLocale::Language>("language");
        QTest::newRow("ja") << "ja" << QLocale::Japanese;
        QTest::newRow("de") << "de" << QLocale::German;
        QTest::newRow("fr") << "fr" << QLocale::French;
        QTest::newRow("it") << "it" << QLocale::Italian;
        QTest::newRow("es") << "es" << QLocale::Spanish;
        QTest::newRow("en") << "en" << QLocale::English;
        QTest::newRow("empty") << "" << QLocale::English;
        QTest::newRow("upper case") << "JA" << QLocale::English;
        QTest::newRow("outside the six") << "zh" << QLocale::English;
        QTest::newRow("with region") << "de-DE" << QLocale::English;
        QTest::newRow("with blank") << " ja" << QLocale::English;
    }
    void localeForCode() {
        QFETCH(QString, code);
        QFETCH(QLocale::Language, language);
        const QLocale locale = UIUtils::getLocaleLanguage(code);
        QCOMPARE(locale.language(), language);
        // QLocale equality takes the region into account: a German locale for Austria would pass
        // the language check above and fail here.
        QCOMPARE(locale, QLocale(language)); // a language only, no region of its own
    }

    // The second read follows a change of the version on the same engine, so it fails if the first
    // answer is kept and reused. The suffix in "2.0.1-beta" must come through unaltered.
    void versionComesFromThePackageInformation() {
        QCOMPARE(wait(UIUtils::getVersionName()).value(), QStringLiteral("1.2.3"));
        m_engine->packageInfo().setVersion(QStringLiteral("2.0.1-beta"));
        QCOMPARE(wait(UIUtils::getVersionName()).value(), QStringLiteral("2.0.1-beta"));
    }

    void versionWithoutPackageInformationFails() {
        // An engine with folders but no package information.
        m_engine.reset();
        // Held here as well as published, because the log check at the end needs the documents
        // folder and m_engine can no longer supply it.
        auto directories = std::make_shared<FakeDirectories>();
        runtime::Engine engine;
        engine.registry().registrarFor(QStringLiteral("FakeDirectories")).publish(directories);
        // The folders are published before the engine is attached, so the code under test can
        // already find them when it runs, with package information as the one thing lacking.
        AppRuntime::attach(&engine);
        const Result<QString> version = wait(UIUtils::getVersionName());
        QVERIFY(!version);
        QCOMPARE(version.error(), QStringLiteral("no package information"));
        // Calls loggedCount directly with the local folders: logged() would go through m_engine,
        // which is null at this point.
        QCOMPARE(
            loggedCount(directories->documentsDirectory(), "get version name failed: no package information"),
            1);
        AppRuntime::detach();
    }

    // Fixes the exact text, with no spaces and langId first. The same rows serve for writing and
    // for reading back.
    void selectionJson_data() {
        // Plain literals: moc misreads raw strings that hold a backslash or ")" before a quote.
        QTest::addColumn<QString>("langId");
        QTest::addColumn<QString>("langName");
        QTest::addColumn<QString>("json");
        QTest::newRow("compact, langId first") << "en-US"
                                               << "English(US)"
                                               << "{\"langId\":\"en-US\",\"langName\":\"English(US)\"}";
        QTest::newRow("non-ASCII as it is") << "ja-JP"
                                            << "日本語 Kyoko"
                                            << "{\"langId\":\"ja-JP\",\"langName\":\"日本語 Kyoko\"}";
        // The name is the five characters a"b\c. In JSON the quote and the backslash each gain a
        // backslash, giving a\"b\\c, and the C++ literal doubles the escapes once more.
        QTest::newRow("quotes and backslash escaped") << "x"
                                                      << "a\"b\\c"
                                                      << "{\"langId\":\"x\",\"langName\":\"a\\\"b\\\\c\"}";
        // A real line break in the name must become the two characters \n, since JSON forbids raw
        // control characters inside strings.
        QTest::newRow("control character escaped") << "x"
                                                   << "a\nb"
                                                   << "{\"langId\":\"x\",\"langName\":\"a\\nb\"}";
        // Empty texts are still a valid selection; what counts as nothing chosen is an empty JSON
        // text, in the table of damaged records below.
        QTest::newRow("empty texts") << ""
                                     << ""
                                     << "{\"langId\":\"\",\"langName\":\"\"}";
    }
    // Takes one selection through text and back, then through a map and back. Both ways must end
    // in an equal value, so neither form may lose or alter a field.
    void selectionJson() {
        QFETCH(QString, langId);
        QFETCH(QString, langName);
        QFETCH(QString, json);
        const LanguageSelection selection{langId, langName};
        QCOMPARE(selection.toJson(), json);
        const Result<LanguageSelection> fromJson = LanguageSelection::fromJson(json);
        QVERIFY2(fromJson, qPrintable(fromJson.error()));
        QCOMPARE(fromJson.value(), selection);
        const QVariantMap map = selection.toMap();
        // QVariantMap returns its keys sorted, so this order does not depend on how toMap inserts
        // them. The extra parentheses keep the comma in the braces from splitting the macro's
        // arguments.
        QCOMPARE(map.keys(), (QStringList{"langId", "langName"}));
        const Result<LanguageSelection> fromMap = LanguageSelection::fromMap(map);
        QVERIFY2(fromMap, qPrintable(fromMap.error()));
        QCOMPARE(fromMap.value(), selection);
    }

    // Three different errors are told apart: an empty text, a text that is no JSON object, and an
    // object whose two fields are not both strings. A missing field, a number and a null share the
    // last one.
    void damagedSelectionReadsAsNothingChosen_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("why");
        QTest::newRow("nothing stored") << ""
                                        << "nothing chosen";
        QTest::newRow("not JSON") << "en-US"
                                  << "not a JSON object";
        QTest::newRow("a list") << R"(["en-US","English"])"
                                << "not a JSON object";
        QTest::newRow("langName missing") << R"({"langId":"en-US"})"
                                          << "langId and langName are not both texts";
        QTest::newRow("langId a number") << R"({"langId":1,"langName":"English"})"
                                         << "langId and langName are not both texts";
        QTest::newRow("langName null") << R"({"langId":"en-US","langName":null})"
                                       << "langId and langName are not both texts";
        // Valid JSON, but a string that merely contains an object in escaped form. It is not
        // unwrapped and parsed a second time.
        QTest::newRow("a JSON text") << "\"{\\\"langId\\\":\\\"en-US\\\"}\""
                                     << "not a JSON object";
    }
    void damagedSelectionReadsAsNothingChosen() {
        QFETCH(QString, json);
        QFETCH(QString, why);
        const Result<LanguageSelection> selection = LanguageSelection::fromJson(json);
        QVERIFY(!selection);
        QCOMPARE(selection.error(), why);
    }

    // Fields are found by name, so their order in the record is free and an unknown key such as
    // "other" is ignored, whatever its type.
    void selectionReadsEitherKeyOrder() {
        const auto selection =
            LanguageSelection::fromJson(R"({"langName":"Deutsch","other":3,"langId":"de-DE"})");
        QVERIFY(selection);
        QCOMPARE(selection.value().langId, QStringLiteral("de-DE"));
        QCOMPARE(selection.value().langName, QStringLiteral("Deutsch"));
        // A QVariant holding 5 could be converted to the text "5"; fromMap must refuse it instead,
        // just as fromJson refuses a number for langId.
        QVERIFY(!LanguageSelection::fromMap({{"langId", 5}, {"langName", "x"}}));
    }
};

// Supplies main() with an application object and runs the slots above. The .moc include after it
// is needed because a class with Q_OBJECT is defined in a .cpp file, so its generated code has to
// be compiled in here.
QTEST_MAIN(TestLanguageCatalogue)
#include "tst_language_catalogue.moc"
