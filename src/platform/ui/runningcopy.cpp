#include "platform/ui/runningcopy.h"

#include "platform/ui/guard.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace ui {
namespace {

const QByteArray knockAnswer = QByteArrayLiteral("+");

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
        // Each knock is answered before onKnock runs, which may open a box and wait there.
        while (QLocalSocket *socket = server->nextPendingConnection()) {
            QObject::connect(
                socket, &QLocalSocket::disconnected, socket, &QLocalSocket::deleteLater);
            socket->write(knockAnswer);
            socket->flush();
            socket->disconnectFromServer();
        }
        guarded(onKnock);
    });
}

bool knockAtRunningCopy(const QString &programFolder)
{
    // A copy that has just taken the folder may not listen yet.
    const QDeadlineTimer deadline(2000);
    for (;;) {
        QLocalSocket socket;
#ifdef Q_OS_LINUX
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
#endif
        socket.connectToServer(meetingName(programFolder));
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            // Only a copy that takes in its knocks answers: one that hangs does not.
            while (socket.bytesAvailable() < 1) {
                if (!socket.waitForReadyRead(int(deadline.remainingTime())))
                    break;
            }
            return socket.read(1) == knockAnswer;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
}

} // namespace ui
