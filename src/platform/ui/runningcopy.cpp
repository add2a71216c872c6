#include "platform/ui/runningcopy.h"

#include "platform/ui/guard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace ui {
namespace {

QString meetingName(const QString &programFolder)
{
    QString folder = QDir(programFolder).canonicalPath();
    if (folder.isEmpty())
        folder = QDir(programFolder).absolutePath();
    const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("quenlor-") + QString::fromLatin1(hash.toHex().left(32));
}

} // namespace

void listenForLaterStarts(const QString &programFolder,
                          QObject *owner,
                          std::function<void()> onKnock)
{
    const QString name = meetingName(programFolder);
    auto *server = new QLocalServer(owner);
#ifdef Q_OS_LINUX
    // No socket file that a killed copy could leave behind.
    server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
#else
    // Whoever listened here before has died: the caller holds the folder's lock.
    QLocalServer::removeServer(name);
#endif
    // Without it the program still runs; a later start then only shows its message.
    if (!server->listen(name)) {
        delete server;
        return;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server, onKnock] {
        while (QLocalSocket *socket = server->nextPendingConnection())
            socket->deleteLater();
        guarded(onKnock);
    });
}

bool knockAtRunningCopy(const QString &programFolder)
{
    QLocalSocket socket;
#ifdef Q_OS_LINUX
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
#endif
    socket.connectToServer(meetingName(programFolder));
    const bool answered = socket.waitForConnected(2000);
    socket.abort();
    return answered;
}

} // namespace ui
