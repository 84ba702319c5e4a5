#pragma once

#include "ui/base/app_export.h"
#include "ui/widgets/page.h"
#ifndef Q_MOC_RUN // moc cannot parse the C++20 library headers QCoro pulls in
#include <QCoroTask>
#endif

class PageTopBar;
class QLabel;
class QPushButton;

// The about page, reached from the settings page: the application's name,
// its version (from the package-information plug-in; "1.0.0" until that
// answers), a copyright line and the maker's website as a link, and at the
// bottom links to the user agreement and the privacy policy, which open as
// PDF documents through the desktop. It returns nothing.
class APP_EXPORT aboutPage : public Page {
    Q_OBJECT
public:
    explicit aboutPage(QWidget* parent = nullptr);

    QString version() const { return m_version; }

    PageTopBar* topBar() const { return m_bar; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* versionLabel() const { return m_versionLabel; }
    QLabel* copyrightLabel() const { return m_copyright; }
    QPushButton* websiteLink() const { return m_website; }
    QPushButton* userAgreementLink() const { return m_userAgreement; }
    QPushButton* privacyPolicyLink() const { return m_privacyPolicy; }

    // Opens the agreement the HTML asset `path` names, as its PDF; not awaited by the page.
    static QCoro::Task<void> _openAgreementPage(QString path);

protected:
    void initState() override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    QCoro::Task<void> _initVersion();
    QCoro::Task<void> openWebsite();

    QString m_version = QStringLiteral("1.0.0");
    PageTopBar* m_bar;
    QLabel* m_name;
    QLabel* m_versionLabel;
    QLabel* m_copyright;
    QPushButton* m_website;
    QPushButton* m_userAgreement;
    QPushButton* m_privacyPolicy;
};
