#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QDialog;
class QMessageBox;
class QWidget;

// Every message box, modal exec(), file dialog and "open this file or folder" of the program goes
// through one Prompter, so tests can answer them without a real modal loop.
namespace ui {

// Modal results keep the numbers the screens compare against.
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

enum class Icon { None, Information, Warning, Critical, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };

// The button that Enter presses on a question. A question whose Yes (or OK) deletes or overwrites
// stored data names No, so that one Enter too many changes nothing; on an OK/Cancel box No is
// Cancel.
enum class DefaultButton { Yes, No };

struct MessageBox
{
    QString caption;
    Icon icon = Icon::None;
    QString text;
    Buttons buttons = Buttons::Ok;
    DefaultButton defaultButton = DefaultButton::Yes;
    QWidget *over = nullptr; // the window it stands in front of; the active one when none
};

// The modal results that Enter and Esc give on the box that makeMessageBox builds.
int defaultResult(const MessageBox &box);
int escapeResult(const MessageBox &box);

struct FileDialogRequest
{
    bool save = false;
    QString caption;
    QString directory;   // start folder or file
    QStringList filters; // "Excel 文件 (*.xls)", ...
    int filterIndex = 0; // in: initial filter; out: chosen filter
};

class Prompter
{
public:
    virtual ~Prompter() = default;
    // Returns mrOk, mrCancel, mrYes or mrNo.
    virtual int message(const MessageBox &box) = 0;
    // Runs the dialog modally and returns its result code.
    virtual int execDialog(QDialog *dialog) = 0;
    // Returns the chosen path, or empty when cancelled; sets request.filterIndex.
    virtual QString fileDialog(QWidget *parent, FileDialogRequest &request) = 0;
    // Opens a file or folder with the desktop's program for it and tells whenKnown whether that
    // worked, at once or later (see openWithDesktop).
    virtual void openPath(const QString &path, std::function<void(bool opened)> whenKnown) = 0;
};

// The real box for a message, built but not shown: its Chinese buttons carry their modal results,
// and it is never narrower than its caption needs in the title bar.
std::unique_ptr<QMessageBox> makeMessageBox(const MessageBox &box, QWidget *parent);
// The modal result of the button that closed the box; Esc or the close box count as its escape
// button.
int messageBoxResult(const QMessageBox &dialog);

Prompter &prompter();
// Installs a prompter (tests); nullptr restores the real one. Does not take ownership.
void setPrompter(Prompter *prompter);

// The application title, used as the caption of plain messages: "Quenlor ".
QString applicationTitle();

// A plain message: the application title as caption, no icon, one OK.
void showMessage(const QString &text);
// A message with its own caption and icon; returns the modal result.
int messageBox(const QString &text,
               const QString &caption,
               Icon icon = Icon::None,
               Buttons buttons = Buttons::Ok,
               DefaultButton defaultButton = DefaultButton::Yes);
// "提示" with an information icon and OK.
void notice(const QString &text);
// "询问" with a question icon; true on Yes.
bool askYesNo(const QString &text);
// The same with No as the button that Enter presses: for a question whose Yes deletes or
// overwrites stored data, or cannot be undone.
bool askYesNoDefaultNo(const QString &text);
// The standard error box: application title, critical icon, the error's text.
void showError(const QString &text);

int execModal(QDialog *dialog);
QString getOpenFileName(QWidget *parent,
                        const QString &caption,
                        const QString &directory,
                        const QStringList &filters,
                        int *filterIndex = nullptr);
QString getSaveFileName(QWidget *parent,
                        const QString &caption,
                        const QString &directory,
                        const QStringList &filters,
                        int *filterIndex = nullptr);
// Opens a file or folder with the desktop's program; when that fails and failureText is given,
// shows it as a plain message.
void openPath(const QString &path, const QString &failureText = {});

} // namespace ui
