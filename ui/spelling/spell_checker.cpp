/*
 * Decides whether words count as correctly spelled in the current language, and loads the
 * dictionary this takes. setLanguage() finds a file pair, then reuses a dictionary from m_loaded
 * or starts a worker; the finished handler adds the personal words, stores the result and puts it
 * in use if it is still the one wanted. Lookups combine that dictionary with the personal list
 * and, except in dictionaryKnows(), the ignored words. They bring a word to dictionaryForm()
 * first, as ignore() and addToDictionary() do, so that both sides match. State changes end in
 * bump(), which tells listeners to ask again.
 */
#include "ui/spelling/spell_checker.h"

#include "ui/log/logger_utils.h"
#include "ui/spelling/hunspell_dictionary.h"
#include "ui/spelling/spell_words.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace {

QString languageOf(const QString& langId) {
    return langId.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
}

// Makes both separators alike and takes the second part: "pt_br" gives "BR", and "de" gives an
// empty string.
QString regionOf(const QString& langId) {
    const QString normal = QString(langId).replace(QLatin1Char('_'), QLatin1Char('-'));
    return normal.section(QLatin1Char('-'), 1, 1).toUpper();
}

} // namespace

bool SpellChecker::Snapshot::isKnown(const QString& word) const {
    // Without a dictionary, or for a word in another script, the answer is "known", so nothing is
    // marked that could not be judged.
    if (!dictionary || !SpellWords::isInScript(word, script)) {
        return true;
    }
    const QString form = SpellWords::dictionaryForm(word);
    return extraWords.contains(form) || dictionary->isKnown(form);
}

SpellChecker::SpellChecker(QObject* parent)
    : QObject(parent)
    , m_folders{QStringLiteral("/usr/share/hunspell")} {}

SpellChecker::~SpellChecker() {
    // Destroying a watcher does not wait for its future, so loads still running are waited for
    // here.
    for (QFutureWatcher<std::shared_ptr<HunspellDictionary>>* loading : std::as_const(m_loading)) {
        loading->waitForFinished();
    }
}

SpellChecker& SpellChecker::instance() {
    // A static pointer, unlike a static object, runs no destructor at exit, so the waiting in the
    // destructor does not hold up the end of the program.
    static SpellChecker* checker = new SpellChecker;
    return *checker;
}

void SpellChecker::setDictionaryFolders(const QStringList& folders) {
    m_folders = folders;
}

void SpellChecker::setPersonalListPath(const QString& path) {
    // The dictionaries loaded so far know the old list's words: a language used again loads afresh.
    for (auto loaded = m_loaded.begin(); loaded != m_loaded.end();) {
        loaded = *loaded == m_dictionary ? std::next(loaded) : m_loaded.erase(loaded);
    }
    m_personal = std::make_unique<PersonalWordList>(path);
    m_personal->load();
    bump();
}

QString SpellChecker::personalListPath() const {
    ensurePersonalList();
    return m_personal->path();
}

void SpellChecker::ensurePersonalList() const {
    // Read on first need and not in the constructor, so a setPersonalListPath() call made before
    // that keeps the default file from being opened.
    if (!m_personal) {
        m_personal = std::make_unique<PersonalWordList>(PersonalWordList::defaultPath());
        m_personal->load();
    }
}

QString SpellChecker::findDictionary(const QString& langId, const QStringList& folders) {
    const QString language = languageOf(langId);
    const QString region = regionOf(langId);
    if (language.isEmpty()) {
        return QString();
    }
    // The name counts before the folder: for "en-GB", every folder is tried for en_GB before the
    // first is tried for plain en. A base is accepted only when both of its files exist.
    QStringList names;
    if (!region.isEmpty()) {
        names.append(language + QLatin1Char('_') + region);
    }
    names.append(language);
    for (const QString& name : names) {
        for (const QString& folder : folders) {
            const QString base = folder + QLatin1Char('/') + name;
            if (QFileInfo::exists(base + QStringLiteral(".aff")) &&
                QFileInfo::exists(base + QStringLiteral(".dic"))) {
                return base;
            }
        }
    }
    // Any region of the language, the most common first by name order (en_AU before en_US would be
    // odd, so the language's own country comes first when there is one).
    for (const QString& folder : folders) {
        QStringList found =
            QDir(folder).entryList({language + QStringLiteral("_*.aff")}, QDir::Files, QDir::Name);
        const QString own = language + QLatin1Char('_') + language.toUpper() + QStringLiteral(".aff");
        if (found.contains(own)) {
            found.prepend(own);
        }
        // Prepended last, so en_US ends up in front. The entry also stays at its sorted place,
        // which at worst means it is tested twice.
        if (language == QLatin1String("en") && found.contains(QStringLiteral("en_US.aff"))) {
            found.prepend(QStringLiteral("en_US.aff"));
        }
        for (const QString& aff : found) {
            const QString base = folder + QLatin1Char('/') + aff.chopped(4);
            if (QFileInfo::exists(base + QStringLiteral(".dic"))) {
                return base;
            }
        }
    }
    return QString();
}

QString SpellChecker::dictionaryPackage(const QString& langId) {
    const QString language = languageOf(langId);
    const QString region = regionOf(langId).toLower();
    if (SpellWords::scriptOfLanguage(langId) == QChar::Script_Unknown || language == QLatin1String("ms")) {
        return QString();
    }
    // For these three the region is part of the package name: "en-GB" gives hunspell-en-gb and
    // plain "en" gives hunspell-en-us. Others drop it, so "fr-CA" gives hunspell-fr.
    if (language == QLatin1String("en") || language == QLatin1String("pt") ||
        language == QLatin1String("de")) {
        const QString fallback = language == QLatin1String("pt")   ? QStringLiteral("pt")
                                 : language == QLatin1String("de") ? QStringLiteral("de")
                                                                   : QStringLiteral("us");
        return QStringLiteral("hunspell-") + language + QLatin1Char('-') +
               (region.isEmpty() ? fallback : region);
    }
    if (language == QLatin1String("sv")) {
        return QStringLiteral("hunspell-sv-se");
    }
    if (language == QLatin1String("nb") || language == QLatin1String("nn")) {
        return QStringLiteral("hunspell-no");
    }
    return QStringLiteral("hunspell-") + language;
}

void SpellChecker::setLanguage(const QString& langId) {
    // The same language is skipped only while its dictionary is in use or on its way. After a
    // failed search or load, setting it again retries, which can find a dictionary installed
    // since.
    if (langId == m_language && (m_dictionary || isLoading())) {
        return;
    }
    m_language = langId;
    m_script = SpellWords::scriptOfLanguage(langId);
    // Dropped before the search, so the previous language's dictionary does not judge the new
    // text. Clearing m_wanted keeps a load still under way from being put in use if the search
    // below finds nothing.
    m_dictionary.reset();
    m_wanted.clear();
    bump();
    if (m_script == QChar::Script_Unknown) {
        return;
    }
    const QString base = findDictionary(langId, m_folders);
    if (base.isEmpty()) {
        const QString package = dictionaryPackage(langId);
        // Remembered by full id, so "en-GB" and "en-US" are each told once.
        if (!m_toldMissing.contains(langId)) {
            m_toldMissing.insert(langId);
            LoggerUtils::d(QStringLiteral("spelling: no dictionary for ") + langId +
                           (package.isEmpty() ? QString() : QStringLiteral(", it comes with ") + package));
            if (!package.isEmpty()) {
                Q_EMIT dictionaryMissing(langId, package);
            }
        }
        return;
    }
    m_wanted = base;
    if (const auto loaded = m_loaded.find(base); loaded != m_loaded.end()) {
        useLoaded(base, *loaded);
        return;
    }
    if (m_loading.contains(base)) {
        return; // the load under way is used when it arrives
    }
    auto* watcher = new QFutureWatcher<std::shared_ptr<HunspellDictionary>>(this);
    m_loading.insert(base, watcher);
    // Connected before setFuture(), so that a load that ends at once is not missed. With `this` as
    // context the handler runs on the checker's thread and can change m_loading and m_loaded
    // without a lock.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, base] {
        watcher->deleteLater();
        m_loading.remove(base);
        std::shared_ptr<HunspellDictionary> dictionary = watcher->result();
        // The entry has already left m_loading, so a later setLanguage() can try this base again.
        if (!dictionary) {
            LoggerUtils::d(QStringLiteral("spelling: dictionary not usable: ") + base);
            return;
        }
        ensurePersonalList();
        // Copied now and not when the load began, so words the user added in the meantime are
        // included.
        for (const QString& word : m_personal->words()) {
            dictionary->add(word);
        }
        m_loaded.insert(base, dictionary);
        // The language may have changed during the load: after a switch from de_DE to fr_FR, a
        // late de_DE is kept in m_loaded for later use but does not replace m_dictionary.
        if (m_wanted == base) {
            useLoaded(base, std::move(dictionary));
        }
    });
    watcher->setFuture(QtConcurrent::run([base]() -> std::shared_ptr<HunspellDictionary> {
        return HunspellDictionary::load(base + QStringLiteral(".aff"), base + QStringLiteral(".dic"));
    }));
}

void SpellChecker::useLoaded(const QString& base, std::shared_ptr<HunspellDictionary> dictionary) {
    m_dictionary = std::move(dictionary);
    LoggerUtils::d(QStringLiteral("spelling: ") + m_language + QStringLiteral(" checked with ") + base);
    bump();
}

void SpellChecker::setEnabled(bool enabled) {
    if (enabled == m_enabled) {
        return;
    }
    m_enabled = enabled;
    bump();
}

bool SpellChecker::isKnown(const QString& word) const {
    if (!isActive() || !SpellWords::isInScript(word, m_script)) {
        return true;
    }
    const QString form = SpellWords::dictionaryForm(word);
    if (m_ignored.contains(form)) {
        return true;
    }
    ensurePersonalList();
    return m_personal->contains(form) || m_dictionary->isKnown(form);
}

// Ignored words are left out on purpose of the lookup: ignoring one stops its mark but does not
// make it count as a dictionary word here.
bool SpellChecker::dictionaryKnows(const QString& word) const {
    if (!m_dictionary) {
        return false;
    }
    const QString form = SpellWords::dictionaryForm(word);
    ensurePersonalList();
    return m_personal->contains(form) || m_dictionary->isKnown(form);
}

QStringList SpellChecker::suggestions(const QString& word, int limit) const {
    if (!m_dictionary) {
        return {};
    }
    return m_dictionary->suggest(SpellWords::dictionaryForm(word), limit);
}

void SpellChecker::addToDictionary(const QString& word) {
    const QString form = SpellWords::dictionaryForm(word);
    ensurePersonalList();
    m_personal->add(form);
    // The list is the user's, not a language's: every dictionary loaded knows the word from now on.
    for (const std::shared_ptr<HunspellDictionary>& dictionary : std::as_const(m_loaded)) {
        dictionary->add(form);
    }
    LoggerUtils::d(QStringLiteral("spelling: added to the personal word list"));
    bump();
}

void SpellChecker::ignore(const QString& word) {
    m_ignored.insert(SpellWords::dictionaryForm(word));
    bump();
}

SpellChecker::Snapshot SpellChecker::snapshot() const {
    Snapshot snapshot;
    if (!isActive()) {
        // Filled in for an inactive snapshot too, so its holder can still compare it with
        // generation().
        snapshot.generation = m_generation;
        return snapshot;
    }
    ensurePersonalList();
    snapshot.dictionary = m_dictionary;
    // The copy detaches at the first insert below, so the personal words do not end up in
    // m_ignored.
    snapshot.extraWords = m_ignored;
    for (const QString& word : m_personal->words()) {
        snapshot.extraWords.insert(word);
    }
    snapshot.script = m_script;
    snapshot.generation = m_generation;
    return snapshot;
}

void SpellChecker::bump() {
    // Counted up before the signal, so slots that read generation() or take a snapshot() see the
    // new value.
    ++m_generation;
    Q_EMIT changed();
}
