/*
 * Converts a choice to and from JSON text and a map, with the same two keys in both forms. Either
 * reader gives a selection only when both values are texts, so half a choice is never passed on.
 * Empty texts do count as texts.
 */
#include "ui/languages/language_selection.h"

#include <nlohmann/json.hpp>

namespace {

const char kLangId[] = "langId";
const char kLangName[] = "langName";

// Shared by both readers, so a missing key and a value of the wrong type read the same in either
// form.
Result<LanguageSelection> notTexts() {
    return Result<LanguageSelection>::failure(QStringLiteral("langId and langName are not both texts"));
}

} // namespace

QString LanguageSelection::toJson() const {
    // The ordered variant writes keys in the order they are inserted, so langId has to be assigned
    // first.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object[kLangId] = langId.toStdString();
    object[kLangName] = langName.toStdString();
    // Invalid UTF-16 (a lone surrogate) becomes U+FFFD instead of throwing.
    return QString::fromStdString(
        object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

QVariantMap LanguageSelection::toMap() const {
    return {{QString::fromLatin1(kLangId), langId}, {QString::fromLatin1(kLangName), langName}};
}

Result<LanguageSelection> LanguageSelection::fromJson(const QString& json) {
    if (json.isEmpty()) {
        return Result<LanguageSelection>::failure(QStringLiteral("nothing chosen"));
    }
    const std::string text = json.toStdString();
    const nlohmann::ordered_json object = nlohmann::ordered_json::parse(text, nullptr, false);
    if (object.is_discarded() || !object.is_object()) {
        return Result<LanguageSelection>::failure(QStringLiteral("not a JSON object"));
    }
    const auto id = object.find(kLangId);
    const auto name = object.find(kLangName);
    // The end() tests must come before is_string(), as an end iterator must not be dereferenced.
    // {"langId":"en-US"} stops at the missing name.
    if (id == object.end() || name == object.end() || !id->is_string() || !name->is_string()) {
        return notTexts();
    }
    return LanguageSelection{QString::fromStdString(id->get<std::string>()),
                             QString::fromStdString(name->get<std::string>())};
}

Result<LanguageSelection> LanguageSelection::fromMap(const QVariantMap& map) {
    const QVariant id = map.value(QString::fromLatin1(kLangId));
    const QVariant name = map.value(QString::fromLatin1(kLangName));
    // An absent key yields an invalid QVariant, so this one test covers it too. A number is
    // refused, although toString() would convert it.
    if (id.typeId() != QMetaType::QString || name.typeId() != QMetaType::QString) {
        return notTexts();
    }
    return LanguageSelection{id.toString(), name.toString()};
}
