#pragma once

#include <QMainWindow>
#include <QTimer>

class QAction;
class QLabel;
class QMdiArea;
class QMenuBar;
class QPushButton;
class QToolButton;

namespace frame {
struct MenuEntry;
struct NavigationButton;
} // namespace frame

// Where the administration screens and the employee list place their window when shown.
extern int ChildFormTop;
extern int ChildFormLeft;
// Moves a child screen (its child window, when it has one) to ChildFormLeft/ChildFormTop.
void MoveToChildOrigin(QWidget *screen);

// The main window: the main menu (the unit of rights), the navigation panel, the status bar,
// and the area in which every list and query screen opens as a child window, one at a time.
class TFormmain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFormmain(QWidget *parent = nullptr);
    ~TFormmain() override;

    QMenuBar *MainMenu1;
    QWidget *ExPanel1;
    QWidget *Pcssz;
    QToolButton *rollUpButton;
    QMdiArea *mdiArea = nullptr;
    QTimer *Timer1;

    // A main-menu item (top-level or sub-item) or navigation button by component name.
    QAction *menuItem(const QString &name) const;
    QPushButton *navigationButton(const QString &name) const;

    // Status bar sb1: panel 1 the operator code, panel 3 the login date (written by the login).
    QLabel *statusPanel(int index) const;
    void setStatusPanel(int index, const QString &text);

    // Closes every open window of the application but this one.
    void CloseOtherForms();
    // Runs a screen command: closes the other windows and opens the screen unless its one
    // instance is still open (a screen that refused to close). A command whose screen is not
    // registered does nothing. Returns the open instance, or nullptr.
    QWidget *OpenScreen(const QString &command);
    // Puts a new screen into the client area as a child window that frees itself on close.
    void showChildScreen(QWidget *screen);

    // The menu items' and navigation buttons' handlers.
    void runMenuItem(const frame::MenuEntry &entry);
    void runNavigationButton(const frame::NavigationButton &button);
    void N9Click();  // the operating manual (also F1)
    void n22Click(); // 退出

    // Desktop date formats have no counterpart here: the program's own text conversions apply
    // whatever the locale, and the desktop's settings are left alone.
    static void SetSystemDateFormats();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildMenu();
    void buildNavigationPanel();
    void buildStatusBar();
    void FormCreate();
    void FormShow();
    void Timer1Timer();
    // "Quenlor", with the caption of the maximised child window in front as "Quenlor - [..]".
    QString titleWithScreen() const;
    void showTitle();
    QVector<QLabel *> m_statusPanels;
    bool m_titleCheckPending = false;
};

extern TFormmain *Formmain;
