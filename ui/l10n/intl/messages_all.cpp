/*
 * Turns a locale name into one of the compiled-in translation catalogues and keeps Qt's translator
 * chain in step with the chosen locale. Names are tried in several spellings, first against the
 * catalogue codes when a catalogue is registered, then against the registered names when the
 * default locale is looked up. All of this shares one process-wide registry that owns the
 * translators. A locale's catalogue has to be registered before the default locale moves to it;
 * otherwise the lookup finds nothing and English answers alone.
 */
#include "ui/l10n/intl/messages_all.h"

#include "ui/l10n/interface_languages.h"
#include "ui/log/logger_utils.h"

#include <QCoreApplication>
#include <QHash>
#include <QTranslator>

#include <atomic>
#include <map>
#include <memory>

namespace {

// Every catalogue is compiled into App: there is nothing to fetch before one
// can be used, so the codes are all the "loader" table needs to know.
const QStringList& deferredLibraries() {
    static const QStringList codes = [] {
        QStringList codes = InterfaceLanguages::codes();
        codes.sort();
        return codes;
    }();
    return codes;
}

// The map owns the translators; every other pointer here only borrows from it. An entry is erased
// only when its load has just failed, before a pointer to it was handed out, so the borrowed
// pointers stay valid.
struct Registry {
    // One translator per code, read from the resources on first use and kept for the run.
    std::map<QString, std::unique_ptr<QTranslator>> catalogues;
    // Locale names (codes and their canonical forms) to their catalogue.
    QHash<QString, QTranslator*> registered;
    // One-entry cache of the last default locale resolved against `registered`.
    QString lastAsked;
    QTranslator* lastFound = nullptr;
    // Needed beside lastFound because null is a valid cached answer: it means the locale has no
    // registered catalogue.
    bool cacheValid = false;

    QString defaultLocale = QStringLiteral("en_US");
    // The catalogue installed above the English one; null while English answers alone.
    QTranslator* installedTop = nullptr;
    // Read by S::current() on any thread; set once, on the UI thread.
    std::atomic<bool> englishInstalled = false;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

// Splits "de_CH" / "de-CH" after the language part; -1 when there is no region.
qsizetype separatorIndex(const QString& name) {
    // A hyphen wins over an underscore wherever it stands, so "a_b-c" splits at the hyphen.
    qsizetype index = name.indexOf(QLatin1Char('-'));
    if (index < 0) {
        index = name.indexOf(QLatin1Char('_'));
    }
    return index;
}

} // namespace

QStringList MessagesAll::availableCodes() {
    return deferredLibraries();
}

QString MessagesAll::canonicalizedLocale(const QString& localeName) {
    const qsizetype separator = separatorIndex(localeName);
    // Zero is caught as well as -1: a name that begins with a separator has no language part and
    // is returned unchanged.
    if (separator <= 0) {
        return localeName;
    }
    return localeName.left(separator) + QLatin1Char('_') + localeName.mid(separator + 1).toUpper();
}

QString MessagesAll::shortLocale(const QString& localeName) {
    const qsizetype separator = separatorIndex(localeName);
    return (separator < 0 ? localeName : localeName.left(separator)).toLower();
}

QString MessagesAll::deprecatedLocale(const QString& localeName) {
    // Each pair is listed in both directions, so a single lookup swaps either way.
    static const QHash<QString, QString> pairs{
        {QStringLiteral("iw"), QStringLiteral("he")},  {QStringLiteral("he"), QStringLiteral("iw")},
        {QStringLiteral("in"), QStringLiteral("id")},  {QStringLiteral("id"), QStringLiteral("in")},
        {QStringLiteral("no"), QStringLiteral("nb")},  {QStringLiteral("nb"), QStringLiteral("no")},
        {QStringLiteral("tl"), QStringLiteral("fil")}, {QStringLiteral("fil"), QStringLiteral("tl")},
    };
    const qsizetype separator = separatorIndex(localeName);
    const QString language = separator < 0 ? localeName : localeName.left(separator);
    const auto swapped = pairs.constFind(language);
    if (swapped == pairs.constEnd()) {
        return localeName;
    }
    // mid() starts at the separator itself, so the region keeps its original form: "iw-IL" becomes
    // "he-IL".
    return *swapped + (separator < 0 ? QString() : localeName.mid(separator));
}

std::optional<QString> MessagesAll::verifiedLocale(const QString& localeName,
                                                   const std::function<bool(const QString&)>& exists) {
    if (localeName.isEmpty()) {
        return std::nullopt;
    }
    QStringList candidates{localeName, canonicalizedLocale(localeName), shortLocale(localeName)};
    // The size is taken before the loop because the body appends to the same list; testing the
    // live size would never end. For "iw-IL" the candidates become iw-IL, iw_IL, iw, he-IL, he_IL,
    // he.
    for (qsizetype i = 0, plain = candidates.size(); i < plain; ++i) {
        candidates.append(deprecatedLocale(candidates.at(i)));
    }
    for (const QString& candidate : std::as_const(candidates)) {
        if (exists(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

QTranslator* MessagesAll::_findExact(const QString& localeName) {
    // Checked before operator[] below, which would otherwise add a map entry for any unknown name.
    if (!deferredLibraries().contains(localeName)) {
        return nullptr;
    }
    std::unique_ptr<QTranslator>& slot = registry().catalogues[localeName];
    if (!slot) {
        const QString path = QStringLiteral(":/i18n/messages_") + localeName + QStringLiteral(".qm");
        auto catalogue = std::make_unique<QTranslator>();
        if (!catalogue->load(path)) {
            LoggerUtils::d(QStringLiteral("load messages failed: ") + path);
            // Removes the empty entry that operator[] made, so the next call tries the load again.
            // The slot reference dangles from here on and must not be used.
            registry().catalogues.erase(localeName);
            return nullptr;
        }
        slot = std::move(catalogue);
    }
    return slot.get();
}

bool MessagesAll::_messagesExistFor(const QString& locale) {
    return _findExact(locale) != nullptr;
}

QTranslator* MessagesAll::_findGeneratedMessagesFor(const QString& locale) {
    // The existence test loads the catalogue, so the _findExact call after it returns the one
    // already kept in the map.
    const std::optional<QString> actual = verifiedLocale(locale, &MessagesAll::_messagesExistFor);
    return actual ? _findExact(*actual) : nullptr;
}

bool MessagesAll::initializeMessages(const QString& localeName) {
    // This test compares codes without loading anything. "de-CH" fails as itself and as "de_CH",
    // then matches as "de", and only that code is registered.
    const std::optional<QString> code =
        verifiedLocale(localeName, [](const QString& name) { return deferredLibraries().contains(name); });
    if (!code) {
        return false;
    }
    Registry& state = registry();
    if (state.registered.contains(*code)) {
        return true;
    }
    const QString canonical = canonicalizedLocale(*code);
    QTranslator* catalogue = _findGeneratedMessagesFor(canonical);
    if (!catalogue) {
        return false;
    }
    state.registered.insert(*code, catalogue);
    state.registered.insert(canonical, catalogue);
    // Any cached resolution may find the new names now, not only one that named this catalogue.
    state.cacheValid = false;
    return true;
}

QString MessagesAll::defaultLocale() {
    return registry().defaultLocale;
}

QTranslator* MessagesAll::registered(const QString& localeName) {
    return registry().registered.value(localeName);
}

QTranslator* MessagesAll::currentCatalogue() {
    Registry& state = registry();
    // The name is compared too, because setDefaultLocale changes it without clearing the flag.
    if (!state.cacheValid || state.lastAsked != state.defaultLocale) {
        // With "fr" registered, a default of "fr_CA" resolves to "fr". When nothing matches, the
        // name itself is looked up and gives null.
        const QString name = verifiedLocale(state.defaultLocale, [&state](const QString& candidate) {
                                 return state.registered.contains(candidate);
                             }).value_or(state.defaultLocale);
        state.lastAsked = state.defaultLocale;
        state.lastFound = state.registered.value(name);
        state.cacheValid = true;
    }
    return state.lastFound;
}

void MessagesAll::ensureEnglishFallback() {
    Registry& state = registry();
    if (state.englishInstalled.load(std::memory_order_acquire)) {
        return;
    }
    if (QTranslator* english = _findExact(QStringLiteral("en"))) {
        // The flag takes the result of the install, so a failed attempt leaves it false and the
        // next call tries again.
        state.englishInstalled.store(QCoreApplication::installTranslator(english), std::memory_order_release);
    }
}

void MessagesAll::setDefaultLocale(const QString& localeName) {
    Registry& state = registry();
    state.defaultLocale = localeName;
    // English goes in first, so that it stays beneath whatever is installed later.
    ensureEnglishFallback();
    QTranslator* top = currentCatalogue();
    // English is already in the chain as the fallback. Keeping it out of installedTop means the
    // removal below can never take the fallback away.
    if (top == _findExact(QStringLiteral("en"))) {
        top = nullptr;
    }
    // Moving from "de" to "de_CH" usually ends at the same translator; returning here spares the
    // windows a needless LanguageChange.
    if (top == state.installedTop) {
        return;
    }
    if (state.installedTop) {
        QCoreApplication::removeTranslator(state.installedTop);
        state.installedTop = nullptr;
    }
    // Qt asks the translator installed last first, so this one answers before English. If the
    // install fails, installedTop stays null and a later call can try again.
    if (top && QCoreApplication::installTranslator(top)) {
        state.installedTop = top;
    }
}
