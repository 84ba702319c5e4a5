/*
 * Decides by a lock file which copy is first, and lets later copies reach it through a local
 * socket; both are named after the same key. tryBecomePrimary() either takes the lock and starts
 * listening, or sends one short message and returns false. The listening side answers through
 * signals, so it needs a running event loop.
 */
#include "host/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace {

constexpr char kRaise[] = "raise\n";

QString lockPath(const QString& key) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    return folder + QLatin1Char('/') + key + QStringLiteral(".lock");
}

} // namespace

SingleInstance::SingleInstance(QString key, QObject* parent)
    : QObject(parent)
    , m_key(std::move(key)) {}

// Defined here because the header only declares QLockFile, and destroying the unique_ptr needs the
// full type.
SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultKey() {
    // Hashing gives 16 hex digits whatever the path looks like, so no separator from it reaches
    // the lock's file name.
    const QByteArray home = QDir::homePath().toUtf8();
    return QStringLiteral("quillhub-") +
           QString::fromLatin1(QCryptographicHash::hash(home, QCryptographicHash::Sha256).toHex().left(16));
}

bool SingleInstance::tryBecomePrimary() {
    m_lock = std::make_unique<QLockFile>(lockPath(m_key));
    m_lock->setStaleLockTime(0); // a crashed copy's lock is taken over by its process id, never by age
    // Removing the socket must wait until the lock is held: done earlier, it would cut off a first
    // copy that is still running. The lock stays in m_lock for as long as this object lives.
    if (m_lock->tryLock(200)) {
        // A socket left by a crashed first copy would make listen() fail.
        QLocalServer::removeServer(m_key);
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* client = m_server->nextPendingConnection()) {
                connect(client, &QLocalSocket::readyRead, this, [this, client] {
                    if (client->readAll().contains(kRaise)) {
                        Q_EMIT raiseRequested();
                    }
                    client->disconnectFromServer();
                });
                connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            }
        });
        m_server->listen(m_key);
        return true;
    }
    m_lock.reset();
    QLocalSocket socket;
    socket.connectToServer(m_key);
    // These waits block, up to two seconds each, because main() gets here before its event loop
    // runs.
    if (socket.waitForConnected(2000)) {
        socket.write(kRaise);
        socket.waitForBytesWritten(2000);
        socket.disconnectFromServer();
    }
    return false;
}
