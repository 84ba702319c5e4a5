#pragma once

#include "plugins/api/text_to_speech_plugin.h"
#include "ui/base/app_export.h"
#include "ui/languages/ui_utils.h"
#include "ui/page/language_rows.h"
#include "ui/widgets/page.h"
#ifndef Q_MOC_RUN // moc cannot parse the C++20 library headers QCoro pulls in
#include <QCoroTask>
#endif

#include <QList>
#include <QString>

#ifndef Q_MOC_RUN
#include "runtime/completer.h"
#endif

#include <atomic>
#include <memory>

class PageTopBar;
class QLabel;
class QLineEdit;
class QStackedLayout;
class SelectionList;
class SelectionListModel;

// The language list page: the user picks the pen's scan language (an empty
// `voicesJson`) or a read voice among the synthesizer's voices (their JSON
// text). The rows come from the language list asset; in read-voice mode one
// row per voice whose locale the list knows. A pick is stored in the settings
// and the page pops with it as a LanguageSelection map; the back arrow and
// Escape pop without a result.
//
// Made for speech-dispatcher's ten thousand voices: the voice rows are built
// on a worker thread while the page shows "Loading…", the list lays out only
// the rows in sight, and a search field above it narrows the rows as the user
// types (keys typed into the list go to the field; the arrows move in the
// list from the field, Enter picks).
//
// The read-voice list can be opened before the synthesizer has listed its
// voices (a cold start takes seconds): awaitingVoices() makes it, it shows
// "Loading…" until setVoices() hands them over, then builds its rows.
class APP_EXPORT LandPage : public Page {
    Q_OBJECT
public:
    // `asset` is the language list, for tests.
    LandPage(QString selectedName, QString voicesJson, QWidget* parent = nullptr,
             QString asset = UIUtils::languageAsset());
    // A read-voice list whose voices are still being listed; setVoices() fills it in.
    static LandPage* awaitingVoices(QWidget* parent = nullptr, QString asset = UIUtils::languageAsset());
    ~LandPage() override;

    // The voices for a list made by awaitingVoices(), and the read voice to mark among them.
    // Later calls, and calls on any other list, do nothing.
    void setVoices(QString selectedName, QString voicesJson);

    // The voices as the page expects them: a JSON array of {"locale", "name"}.
    static QString encodeVoices(const QList<VoiceRecord>& voices);

    QString selectedName() const { return m_selectedName; }
    QString voicesJson() const { return m_voicesJson; }
    bool isVoiceMode() const { return m_voiceMode; }
    // A read-voice list still waiting for setVoices().
    bool isAwaitingVoices() const { return m_voiceMode && m_voicesJson.isEmpty(); }
    // The rows in their sorted order, as built by _loadAsset; empty until it finished.
    const QList<LanguageRows::Row>& languageList() const { return m_languageList; }
    // The interface language the rows were built in; "" until then.
    QString localeCode() const { return m_localeCode; }
    bool isLoading() const { return m_loading; }

    PageTopBar* topBar() const { return m_bar; }
    QLineEdit* filterField() const { return m_filter; }
    SelectionList* list() const { return m_list; }
    SelectionListModel* model() const { return m_model; }
    // The text shown in place of the list (loading, nothing found, no languages); "" while rows show.
    QString stateText() const;

    // Builds the rows once; a second call only logs.
    QCoro::Task<void> _loadAsset();
    // A pick of row `index` of languageList(): stores it and pops the page with it.
    void _clickLanguageItem(int index);

Q_SIGNALS:
    // The rows are in place (also when there are none).
    void loaded();

protected:
    void initState() override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void showState();
    void filterChanged();
    void pickVisible(int visibleRow);
    QString interfaceCode() const;

    QString m_selectedName;
    QString m_voicesJson;
    const QString m_asset;
    const bool m_voiceMode;
    // Completed by setVoices() (or by the page going) for a list made by awaitingVoices().
    runtime::Completer<bool> m_voicesArrived;
    QList<LanguageRows::Row> m_languageList;
    QString m_localeCode;
    bool m_loading = false;
    bool m_loadStarted = false;
    bool m_closing = false;
    // Tells a worker still building voice rows that nobody waits for them.
    std::shared_ptr<std::atomic<bool>> m_cancel;

    PageTopBar* m_bar;
    QLineEdit* m_filter;
    SelectionList* m_list;
    SelectionListModel* m_model;
    QLabel* m_state;
    QStackedLayout* m_stack;
};
