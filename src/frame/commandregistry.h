#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Maps each screen command (the screen's class name, e.g. "TFormrkgl") to the function that
// creates the screen. The program's start-up registers the screens it is built with, so the
// frame never includes the headers of the screens it opens; a command nobody registered does
// nothing.
//
// A factory returns a new top-level widget and sets nothing else up: the main window makes it a
// child window that frees itself when closed. A screen that wants to open maximised says so with
// setWindowState(Qt::WindowMaximized) in its constructor; otherwise it opens at its own size.
// Window flags with Qt::CustomizeWindowHint set in the constructor are kept (e.g. no close box).
namespace frame {

using ScreenFactory = std::function<QWidget *()>;

void registerScreen(const QString &command, ScreenFactory factory);
bool isScreenRegistered(const QString &command);
// Every command with a factory, sorted.
QStringList registeredScreens();
// Tests: forgets every registration and instance.
void clearScreenRegistry();

// The screen's one instance while it is open (the instance variable of its class); nullptr once
// it has closed, even before the closed window is freed.
QWidget *screenInstance(const QString &command);
// Creates the screen through its factory and remembers it as the instance; nullptr when no
// factory is registered.
QWidget *createScreen(const QString &command);

} // namespace frame
