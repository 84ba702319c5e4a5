/*
 * Turns the language entries, and for a read voice the JSON list of voices, into sorted rows
 * holding an id, a shown name and a folded search text. Both builders take the name from
 * displayName() and finish with sortByName(). forVoices() first prepares the names and folded
 * texts of the entries, then walks the voices and joins each to the first entry with the same id.
 * A fault in the JSON comes back as text in the result, beside the rows already built, and not as
 * an exception.
 */
#include "ui/page/language_rows.h"

#include "ui/log/logger_utils.h"
#include "ui/speech/voice_choice.h"
#include "ui/widgets/selection_list_model.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace {

// The newline keeps the end of one piece from running into the start of the next: id "fr" and name
// "French" give "fr", a line break, "French".
QString entrySearchText(const LanguageEntry& entry) {
    QString text = entry.langId;
    for (const QString& name : entry.subnames) {
        text += QLatin1Char('\n') + name;
    }
    return text;
}

// The text of `key` in `object`; throws, as a wrong type in the walk does, when it is not a text.
QString textOf(const nlohmann::json& object, const char* key, std::size_t voice) {
    // Tested first to tell the two faults apart: find() on a JSON value that is no object just
    // returns end(), which would read as a missing text.
    if (!object.is_object()) {
        throw std::runtime_error("voice " + std::to_string(voice) + " is not an object");
    }
    const auto value = object.find(key);
    if (value == object.end() || !value->is_string()) {
        throw std::runtime_error("voice " + std::to_string(voice) + " has no text \"" + key + "\"");
    }
    return QString::fromStdString(value->get<std::string>());
}

} // namespace

QString LanguageRows::displayName(const LanguageEntry& entry, const QString& code) {
    QString name = entry.subname(code);
    if (name.isEmpty()) {
        name = entry.subname(QStringLiteral("en"));
    }
    return name.isEmpty() ? entry.langId : name;
}

QList<LanguageRows::Row> LanguageRows::forScan(const QList<LanguageEntry>& entries, const QString& code) {
    QList<Row> rows;
    rows.reserve(entries.size());
    for (const LanguageEntry& entry : entries) {
        const QString name = displayName(entry, code);
        rows.append({entry.langId, name,
                     SelectionListModel::fold(name + QLatin1Char('\n') + entrySearchText(entry))});
    }
    sortByName(rows);
    return rows;
}

LanguageRows::VoiceResult LanguageRows::forVoices(const QList<LanguageEntry>& entries,
                                                  const QByteArray& voicesJson, const QString& code,
                                                  const std::atomic<bool>* cancel) {
    VoiceResult result;
    // The result then has compared 0 and no error, whatever the JSON holds.
    if (entries.isEmpty()) {
        return result; // nothing to compare with: the voices are not even read
    }
    // Worked out once per entry, not once per voice: folding goes character by character, so the
    // folded pieces joined are the folded whole.
    QList<QString> names;
    QList<QString> foldedNames;
    QList<QString> foldedSearchTexts;
    names.reserve(entries.size());
    foldedNames.reserve(entries.size());
    foldedSearchTexts.reserve(entries.size());
    // The three lists grow in step with the entries, so index e means the same entry in all of
    // them; the walk below relies on it.
    for (const LanguageEntry& entry : entries) {
        names.append(displayName(entry, code));
        foldedNames.append(SelectionListModel::fold(names.last()));
        foldedSearchTexts.append(SelectionListModel::fold(entrySearchText(entry)));
    }
    // Parsing, the array check and textOf() all report by throwing, so one catch ends the walk.
    // The rows live outside the try and survive: a fault at voice 5 keeps the matches among voices
    // 0 to 4.
    try {
        const nlohmann::json voices = nlohmann::json::parse(voicesJson.cbegin(), voicesJson.cend());
        if (!voices.is_array()) {
            throw std::runtime_error("the voices are not a JSON array");
        }
        for (std::size_t index = 0; index < voices.size(); ++index) {
            // Asked once per voice, so a cancel waits for at most one pass over the entries.
            // Relaxed order is enough, as no other data is read on the strength of the flag.
            if (cancel && cancel->load(std::memory_order_relaxed)) {
                break;
            }
            const nlohmann::json& voice = voices[index];
            const QString locale = VoiceChoice::normalisedLocale(textOf(voice, "locale", index));
            for (qsizetype e = 0; e < entries.size(); ++e) {
                // Counted before the test, so misses count too: a match at the third entry adds 3,
                // a voice without a match adds the number of entries.
                ++result.compared;
                const LanguageEntry& entry = entries.at(e);
                if (entry.langId != locale) {
                    continue;
                }
                // Only matches are logged: every pair would be half a million lines per opening.
                LoggerUtils::d(QStringLiteral("load langId:") + entry.langId + QStringLiteral(", ") + locale);
                const QString voiceName = VoiceChoice::cleanedName(textOf(voice, "name", index));
                const QString name = names.at(e) + QLatin1Char(' ') + voiceName;
                LoggerUtils::d(QStringLiteral("newName:") + name + QStringLiteral(", voice:") + voiceName +
                               QStringLiteral(", name:") + names.at(e));
                // The shown name (entry and voice), then the entry's other names.
                result.rows.append({entry.langId, name,
                                    foldedNames.at(e) + QLatin1Char(' ') +
                                        SelectionListModel::fold(voiceName) + QLatin1Char('\n') +
                                        foldedSearchTexts.at(e)});
                // The first entry with this id wins, which keeps it to one row per voice.
                break;
            }
        }
    } catch (const std::exception& error) {
        result.error = QString::fromUtf8(error.what());
        LoggerUtils::d(QStringLiteral("load source error:") + result.error);
    }
    LoggerUtils::d(QStringLiteral("load langId pairs compared:") + QString::number(result.compared));
    // Reached after a full walk, a cancel and a fault alike, so partial rows are sorted too.
    sortByName(result.rows);
    return result;
}

// Code unit order puts "Z" before "a" and "É" after "z", whatever the interface language.
void LanguageRows::sortByName(QList<Row>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
}
