#pragma once

#include "plugins/api/text_to_speech_plugin.h"
#include "ui/base/app_export.h"
#include "ui/speech/spoken_text_map.h"
#include "ui/speech/tts_state.h"
#include "ui/widgets/home_language_row.h"
#include "ui/widgets/page.h"
#ifndef Q_MOC_RUN // moc cannot parse the C++20 library headers QCoro pulls in
#include <QCoroTask>
#endif

#include <QPointer>

class BLEResultProvider;
class BLEStateProvider;
class HomeBottomNavWidget;
class LandPage;
class LineSpeaker;
class QCheckBox;
struct HomeLanguages;
struct ReadingDisplay;
class QLabel;
class QMovie;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class ScannedTextArea;
class SpeechReader;
class SpeechSpeedDialog;
class TextController;
class TypingBar;
struct TextChange;

// The main screen: the link status with Connect and the settings button, the
// scan-language and read-voice rows, the text area that holds everything the
// pen scanned, the actions (read aloud, copy, speech speed, clear) and the
// export bar. It creates the scanner link controller after its first frame and
// ends it when it goes.
//
// Like the other screens it "builds" from its state: build() refreshes the
// status row, the text area's bookkeeping and the action row, and runs on each
// state update of the page; the status row also on each link-state
// publication, the text area on each received text.
class APP_EXPORT HomePage : public Page {
    Q_OBJECT
public:
    // The reading keys (also listed by the keyboard shortcuts dialog). None of them edits text or
    // opens a menu.
    static constexpr QKeyCombination kReadKey{Qt::Key_F5};
    static constexpr QKeyCombination kStopKey{Qt::ShiftModifier, Qt::Key_F5};
    static constexpr QKeyCombination kPreviousSentenceKey{Qt::AltModifier, Qt::Key_Left};
    static constexpr QKeyCombination kNextSentenceKey{Qt::AltModifier, Qt::Key_Right};

    explicit HomePage(QWidget* parent = nullptr);
    ~HomePage() override;

    // The screen's parts, for keyboard focus order and checks.
    QLabel* statusLabel() const { return m_status; }
    QPushButton* connectButton() const { return m_connect; }
    QToolButton* settingsButton() const { return m_settings; }
    HomeLanguageRow* scanLanguageRow() const { return m_scanRow; }
    HomeLanguageRow* readVoiceRow() const { return m_voiceRow; }
    ScannedTextArea* textArea() const { return m_textArea; }
    QToolButton* readButton() const { return m_read; }
    // Beside Read: go back to the sentence before the one being read, or on to the next.
    QToolButton* previousSentenceButton() const { return m_previous; }
    QToolButton* nextSentenceButton() const { return m_next; }
    // Reading each scanned line aloud as it arrives: the switch and the work behind it.
    QCheckBox* speakLinesSwitch() const { return m_speakLines; }
    LineSpeaker* lineSpeaker() const { return m_lineSpeaker; }
    QToolButton* copyButton() const { return m_copy; }
    QToolButton* speedButton() const { return m_speed; }
    QToolButton* clearButton() const { return m_clear; }
    HomeBottomNavWidget* exportBar() const { return m_exportBar; }
    // Typing each scanned line into the window the user works in: switch, setting, status mark.
    TypingBar* typingBar() const { return m_typing; }

    TtsState ttsState() const;
    SpeechReader* speechReader() const { return m_reader; }
    // The speech-speed dialog while it is open; null otherwise.
    SpeechSpeedDialog* speedDialog() const;
    QString scanLanguageId() const { return _scanLanguageId; }
    QString scanLanguageName() const { return _scanLanguageName; }
    QString synthesisLanguageId() const { return _synthesisLanguageId; }
    QString synthesisLanguageName() const { return _synthesisLanguageName; }
    const QList<VoiceRecord>& voices() const { return _voices; }
    // How the text stood at the last update from the pen, as the log shows it.
    QString lastTextExcerpt() const { return _lastTextExcerpt; }
    bool textChanged() const { return _textChanged; }
    // How many of the connection page's animation frames have been loaded so far.
    int preloadedFrames() const { return m_preloaded; }

protected:
    void initState() override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // A state update: runs `update`, then builds the page again.
    template <typename F>
    void setState(F&& update) {
        update();
        build();
    }

    QString _scanLanguageName;
    QString _scanLanguageId = QStringLiteral("en-US");
    QString _synthesisLanguageName;
    QString _synthesisLanguageId = QStringLiteral("en-US");
    QList<VoiceRecord> _voices;
    // Not the text itself: a second reference to it would make every append of the pen copy it whole.
    QString _lastTextExcerpt;
    bool _textEditedSinceUpdate = false;
    bool _textChanged = false;

private:
    void bindToScope();
    void build();
    void showStatus();
    void buildStatusRow();
    void buildTextArea();
    void buildReadButton();
    void retranslate();
    // The Reading settings on the text area: font, spacing, tint, reading line.
    void applyReadingDisplay(const ReadingDisplay& display);
    // Ctrl+plus / minus / wheel / 0 in the text area: the text size, remembered.
    void stepTextSize(int steps);

    void _handleTextChanged(const QString& text);
    void _copyContent();
    void clearText();
    void _connectDevice();
    void _checkBluePermission();
    QCoro::Task<void> _reloadImg(QWidget* context);
    // Whether the page shows on top and no list is being opened: taps queued behind the first open nothing.
    bool isOnTop() const;
    void _openSettingsPage();
    QCoro::Task<void> _openScanLanguagePage();
    QCoro::Task<void> _openSynthesisLanguagePage();
    // Reading aloud: the work is SpeechReader's; these are the page's side of it.
    void _initTTS();
    QCoro::Task<void> _initLanguage();
    // The read voice and the voices as worked out from the synthesizer's list: shown, handed to
    // the synthesizer and to a read-voice list that waits for them.
    void applyVoices(HomeLanguages& languages);
    QCoro::Task<void> fillWaitingVoiceList();
    void _setTTSVoice();
    void _clickPlayAudio();
    void _showSliderDialog();
    void _setTTSSpeed(double value);
    void _stopAudio();
    // The reading keys and buttons. Jumps work while reading or paused: reading, the synthesizer
    // goes on from the sentence jumped to; paused, the caret moves there, the reading stays
    // paused, and Read starts there.
    void jumpSentence(bool forward);
    // Stops and leaves the caret at the last word read, so that Read goes on from there.
    void stopReading();
    // The word being read and its sentence shown where they now stand.
    void showSpokenWord(qsizetype start, qsizetype end);
    bool isReading() const;
    // A reading under way or asked for: what stops the one stops the other.
    bool isReadingOrAsked() const;
    void didChangeAppLifecycleState(Qt::ApplicationState state);
    void dispose();

    TextController* controller() const;

    QLabel* m_status;
    QPushButton* m_connect;
    QToolButton* m_settings;
    HomeLanguageRow* m_scanRow;
    HomeLanguageRow* m_voiceRow;
    ScannedTextArea* m_textArea;
    QToolButton* m_read;
    QToolButton* m_previous;
    QToolButton* m_next;
    QCheckBox* m_speakLines;
    QToolButton* m_copy;
    QToolButton* m_speed;
    QToolButton* m_clear;
    HomeBottomNavWidget* m_exportBar;
    TypingBar* m_typing;
    QMovie* m_readMovie;
    SpeechReader* m_reader;
    LineSpeaker* m_lineSpeaker;
    QPointer<SpeechSpeedDialog> m_speedDialog;
    // Where the words the synthesizer reports stand in the text as it is now.
    SpokenTextMap m_spokenMap;
    QVBoxLayout* m_column = nullptr;

    QPointer<BLEStateProvider> m_bleState;
    QPointer<BLEResultProvider> m_bleResult;
    Qt::ApplicationState m_appState;
    bool m_wasActive = false;
    bool m_linkCreated = false;
    // A voice list is being prepared for the language list page.
    bool m_openingList = false;
    // The user picked a scan language: the stored one read at start no longer applies.
    bool m_scanPicked = false;
    // The read button shows the greyed picture of a reading getting ready.
    bool m_readShowsReady = false;
    // The read-voice list opened before the synthesizer listed its voices, waiting for them.
    QPointer<LandPage> m_waitingVoiceList;
    int m_preloaded = 0;
};
