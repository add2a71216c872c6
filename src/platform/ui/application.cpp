/*
 * Every event passes through notify, which catches whatever a handler throws, logs it by kind,
 * adds one to a process-wide atomic count and returns false rather than rethrowing; escapedErrors
 * reports that count. loadTranslations installs each of Qt's Chinese translation catalogues that
 * loads from Qt's translations path.
 */
#include "platform/ui/application.h"

#include "platform/error.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <QtDebug>
#include <atomic>

static std::atomic<int> escaped{0};

QuenlorApplication::QuenlorApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // No display name: Qt would append it to every window title, and each window's title is
    // exactly its own caption.
    setApplicationName(QStringLiteral("quenlor"));
}

bool QuenlorApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const SilentAbort &) {
        ++escaped;
        qWarning("SilentAbort escaped a handler");
    } catch (const Error &e) {
        ++escaped;
        qWarning() << "error escaped a handler:" << e.message();
    } catch (const std::exception &e) {
        ++escaped;
        qWarning() << "exception escaped a handler:" << e.what();
    } catch (...) {
        ++escaped;
        qWarning("unknown exception escaped a handler");
    }
    // Reached only after a catch: the event counts as unhandled.
    return false;
}

int QuenlorApplication::escapedErrors()
{
    return escaped;
}

void QuenlorApplication::loadTranslations()
{
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *name : {"qtbase_zh_CN", "qt_zh_CN"}) {
        // Parented to the application, so an installed translator lives as long as it does; one
        // that fails to load is deleted at once.
        auto *translator = new QTranslator(this);
        if (translator->load(QLatin1String(name), dir))
            installTranslator(translator);
        else
            delete translator;
    }
}
