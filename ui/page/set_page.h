#pragma once

#include "ui/base/app_export.h"
#include "ui/widgets/page.h"
#ifndef Q_MOC_RUN // moc cannot parse the C++20 library headers QCoro pulls in
#include <QCoroTask>
#endif

class PageTopBar;
class QCheckBox;
class ReadingSection;
class SettingsRow;

// The settings page the home page's settings button opens: the interface
// language (named in its own language, leading to the interface-language
// page), two switches about the scanned text (each line on its own line;
// spelling checked), About (leading to the about page), and the Reading
// section (how the home page's text area shows the text). It returns nothing.
// The switches and the Reading choices act at once and are stored in cache.txt.
class APP_EXPORT setPage : public Page {
    Q_OBJECT
public:
    explicit setPage(QWidget* parent = nullptr);

    // The name the first row shows; "English" at first.
    QString languageName() const { return m_languageName; }

    PageTopBar* topBar() const { return m_bar; }
    SettingsRow* languageRow() const { return m_languageRow; }
    SettingsRow* aboutRow() const { return m_aboutRow; }
    QCheckBox* linePerScanSwitch() const { return m_linePerScan; }
    QCheckBox* spellCheckSwitch() const { return m_spellCheck; }
    ReadingSection* readingSection() const { return m_reading; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    QCoro::Task<void> openInterfaceLanguage();
    void openAbout();

    QString m_languageName = QStringLiteral("English");
    PageTopBar* m_bar;
    SettingsRow* m_languageRow;
    SettingsRow* m_aboutRow;
    QCheckBox* m_linePerScan;
    QCheckBox* m_spellCheck;
    ReadingSection* m_reading;
};
