#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

// One quillhub per user: a second start brings the first window to the front
// and ends, instead of opening a second window that would fight the first over
// the pen and over the text kept on disk.
//
// A lock file in the user's runtime folder decides who is first (it survives a
// crash: a lock whose process is gone is taken over); the first copy listens on
// a local socket, and a later copy connects to it to ask for the window.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `key` names the user's instance; by default one per home folder.
    explicit SingleInstance(QString key = defaultKey(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first copy (it now answers later ones). False when
    // another copy runs: it has been asked to show its window.
    bool tryBecomePrimary();

    static QString defaultKey();

Q_SIGNALS:
    // A later copy started: show the window.
    void raiseRequested();

private:
    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
