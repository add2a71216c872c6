#include "platform/ui/desktopopener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace ui {

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS) && !defined(Q_OS_ANDROID)

// Qt answers "opened" as soon as it has started xdg-open, which then finds nothing to open the
// file with and exits non-zero: run it ourselves and look at how it ended.
void openWithDesktop(const QString &path, std::function<void(bool opened)> whenKnown)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        whenKnown(false);
        return;
    }
    // No parent: an opener still running when the program ends (xdg-open may wait for the
    // program it started) is left to run, not killed with the program.
    auto *process = new QProcess;
    process->setProgram(opener);
    process->setArguments({path});
    // The started program inherits these: no pipe that closes under it when xdg-open is done.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    auto done = [process, whenKnown](bool opened) {
        const auto tell = whenKnown; // the connections that hold this go now
        process->disconnect();
        process->deleteLater();
        tell(opened);
    };
    QObject::connect(
        process, &QProcess::finished, [done](int exitCode, QProcess::ExitStatus status) {
            done(status == QProcess::NormalExit && exitCode == 0);
        });
    QObject::connect(process, &QProcess::errorOccurred, [done](QProcess::ProcessError error) {
        // A crash also ends in finished(); only a start that failed ends here.
        if (error == QProcess::FailedToStart)
            done(false);
    });
    process->start();
}

#else

void openWithDesktop(const QString &path, std::function<void(bool opened)> whenKnown)
{
    whenKnown(QDesktopServices::openUrl(QUrl::fromLocalFile(path)));
}

#endif

} // namespace ui
