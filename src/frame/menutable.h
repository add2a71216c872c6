#pragma once

#include <QVector>

// The main menu and the navigation panel as data: the window builds itself from these tables,
// the rights start from the initial states here, and the shipped grant catalogue lists the same
// component names (the grants store them, so they never change).
namespace frame {

enum class MenuCommand {
    None,       // top-level items and separators
    OpenScreen, // close the other windows, then open the screen (one instance)
    OpenManual, // the operating manual beside the program
    Exit,       // close the main window, which ends the program
};

struct MenuEntry
{
    const char *name;    // component name: the action's objectName, matched with the grants
    const char *parent;  // the top-level item; nullptr for a top-level item itself
    const char *caption; // "-" for a separator
    bool enabled;        // before the login applies the grants
    bool visible;        // a hidden item also reads as disabled and cannot be triggered
    MenuCommand command;
    const char *screen; // the screen's class name for OpenScreen
    bool isSeparator() const;
};

struct NavigationButton
{
    const char *name;
    const char *caption;
    bool visible;
    const char *requiredItem; // refused unless this menu item is enabled; nullptr: no check
    const char *screen;
};

// Top-level items first in menu order, each followed by its sub-items in menu order.
const QVector<MenuEntry> &mainMenuTable();
const QVector<NavigationButton> &navigationButtons();
// nullptr when there is no such item.
const MenuEntry *findMenuEntry(const char *name);

// The operating manual, opened by F1 and "软件操作帮助"; in the program folder.
const char *const manualFileName = "操作手册.doc";

} // namespace frame
