/*
 * Decodes the language list from JSON into entries and turns an entry back into a map. Both
 * directions build the display name keys with subnameKey(), so they agree on the spelling.
 * Decoding is all or nothing: the first faulty entry fails the whole list.
 */
#include "ui/languages/language_entry.h"

#include "ui/l10n/interface_languages.h"

#include <nlohmann/json.hpp>

QStringList LanguageEntry::interfaceCodes() {
    return InterfaceLanguages::codes();
}

QString LanguageEntry::subnameKey(const QString& code) {
    return QStringLiteral("subname_") + code;
}

QVariantMap LanguageEntry::toMap() const {
    QVariantMap map{{QStringLiteral("langId"), langId}};
    for (auto it = subnames.cbegin(); it != subnames.cend(); ++it) {
        map.insert(subnameKey(it.key()), it.value());
    }
    return map;
}

Result<QList<LanguageEntry>> LanguageEntry::listFromJson(const QByteArray& json) {
    const auto fail = [](const QString& why) { return Result<QList<LanguageEntry>>::failure(why); };
    // With exceptions off, malformed text comes back as a discarded value, which has to be tested
    // before anything else.
    const nlohmann::ordered_json document =
        nlohmann::ordered_json::parse(json.cbegin(), json.cend(), nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) {
        return fail(QStringLiteral("not JSON"));
    }
    if (!document.is_object()) {
        return fail(QStringLiteral("not a JSON object"));
    }
    const auto languages = document.find("language");
    if (languages == document.end() || !languages->is_array()) {
        return fail(QStringLiteral("\"language\" is not a list"));
    }
    const QStringList codes = interfaceCodes();
    QList<LanguageEntry> entries;
    entries.reserve(static_cast<qsizetype>(languages->size()));
    for (std::size_t index = 0; index < languages->size(); ++index) {
        const nlohmann::ordered_json& item = (*languages)[index];
        // For an item that is no object the iterator is only a placeholder; the test below checks
        // is_object() first and never dereferences it.
        const auto id = item.is_object() ? item.find("langId") : item.end();
        if (!item.is_object() || id == item.end() || !id->is_string()) {
            // The index counts from 0: in a list of {"langId":"en-US"} and {}, the second is
            // reported as entry 1.
            return fail(QStringLiteral("entry %1 has no text \"langId\"").arg(index));
        }
        LanguageEntry entry;
        entry.langId = QString::fromStdString(id->get<std::string>());
        for (const QString& code : codes) {
            const auto name = item.find(subnameKey(code).toStdString());
            // A missing or non-text name is no fault: the code is left out, and toMap() then
            // writes no key for it.
            if (name != item.end() && name->is_string()) {
                entry.subnames.insert(code, QString::fromStdString(name->get<std::string>()));
            }
        }
        entries.append(std::move(entry));
    }
    return entries;
}
