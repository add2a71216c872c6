#include "frame/commandregistry.h"

#include <QHash>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace frame {
namespace {

struct Registration
{
    ScreenFactory factory;
    QPointer<QWidget> instance;
};

QHash<QString, Registration> &registry()
{
    static QHash<QString, Registration> screens;
    return screens;
}

} // namespace

void registerScreen(const QString &command, ScreenFactory factory)
{
    registry()[command].factory = std::move(factory);
}

bool isScreenRegistered(const QString &command)
{
    const auto found = registry().constFind(command);
    return found != registry().constEnd() && found->factory;
}

QStringList registeredScreens()
{
    QStringList commands;
    for (auto it = registry().cbegin(); it != registry().cend(); ++it) {
        if (it->factory)
            commands.append(it.key());
    }
    commands.sort();
    return commands;
}

void clearScreenRegistry()
{
    registry().clear();
}

QWidget *screenInstance(const QString &command)
{
    const auto found = registry().constFind(command);
    if (found == registry().constEnd() || !found->instance)
        return nullptr;
    // A closed screen is hidden at once and freed a moment later; from its close on, the
    // variable counts as empty, as the screen's own close handler would have left it. A
    // minimised child window hides its screen too, but the screen is still open.
    QWidget *screen = found->instance;
    if (!screen->isHidden())
        return screen;
    const auto *window = qobject_cast<QMdiSubWindow *>(screen->parentWidget());
    if (window && !window->isHidden() && window->isMinimized())
        return screen;
    return nullptr;
}

QWidget *createScreen(const QString &command)
{
    auto found = registry().find(command);
    if (found == registry().end() || !found->factory)
        return nullptr;
    QWidget *screen = found->factory();
    found = registry().find(command); // the factory may have registered screens itself
    found->instance = screen;
    return screen;
}

} // namespace frame
