/*
 * Shows message boxes, modal dialogs and file dialogs, and opens paths, through a replaceable
 * Prompter. prompter() returns the one given to setPrompter, or the built-in QtPrompter while none
 * is set. The free helpers each build a request and hand it to that prompter. QtPrompter builds a
 * QMessageBox whose buttons carry their result in a modalResult property, which messageBoxResult
 * reads back after exec. With the stderr switch set, boxes are printed and answered without being
 * shown, while dialogs are printed and still run.
 */
#include "platform/ui/prompter.h"

#include "platform/ui/desktopopener.h"
#include "platform/ui/guard.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

namespace ui {
namespace {

QMessageBox::Icon qtIcon(Icon icon)
{
    // Icon::None breaks out of the switch and maps to NoIcon below.
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The width a window needs for its caption whole in the title bar that the desktop draws: the
// caption in a bold title font, and beside it the window's icon and three title buttons. (The
// message box itself allows only a few pixels beside its caption, so a short box showed
// "Qu…r" for "Quenlor ".)
int captionWidth(const QString &caption)
{
    QFont title = QApplication::font("QMdiSubWindowTitleBar");
    title.setBold(true);
    const QFontMetrics metrics(title);
    // Each title button is counted as a square two text lines wide; four of them cover the icon
    // and the three buttons.
    const int button = 2 * metrics.height();
    return metrics.horizontalAdvance(caption) + 4 * button;
}

// Test seam: QUENLOR_PROMPTS_TO_STDERR=1 prints boxes (marking those where Enter means No, and
// the window that a box is given to stand in front of) and dialogs to stderr. Boxes are answered
// as Esc, except the questions that QUENLOR_PROMPT_ANSWERS answers in turn ("yes,no": the first
// question Yes, the second No).
bool promptsToStderr()
{
    // The variable is read once per process; later changes to the environment are not seen.
    static const bool set = qEnvironmentVariableIntValue("QUENLOR_PROMPTS_TO_STDERR") == 1;
    return set;
}

int scriptedAnswer(const MessageBox &box)
{
    // The answer list is read once and used up across calls. Each box with more than an Ok button
    // takes the next answer. An answer other than yes or no is still consumed and falls back to
    // the Esc result. Ok-only boxes never take one.
    static QStringList answers
        = qEnvironmentVariable("QUENLOR_PROMPT_ANSWERS").split(u',', Qt::SkipEmptyParts);
    if (box.buttons != Buttons::Ok && !answers.isEmpty()) {
        const QString answer = answers.takeFirst().trimmed();
        if (answer == QLatin1String("yes"))
            return mrYes;
        if (answer == QLatin1String("no"))
            return mrNo;
    }
    return escapeResult(box);
}

void tellStderr(const QString &line)
{
    // Flushed at once so each line shows up in order even if the process ends abruptly.
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// The real dialogs. Button texts are Chinese whatever the desktop language.
class QtPrompter : public Prompter
{
public:
    int message(const MessageBox &box) override
    {
        if (promptsToStderr()) {
            tellStderr(QStringLiteral("message: [%1] %2%3%4")
                           .arg(box.caption,
                                box.text,
                                box.defaultButton == DefaultButton::No
                                    ? QStringLiteral(" [default No]")
                                    : QString(),
                                box.over ? QStringLiteral(" [over %1]").arg(box.over->objectName())
                                         : QString()));
            return scriptedAnswer(box);
        }
        // Without an explicit window, the box stands in front of whatever window is active.
        const std::unique_ptr<QMessageBox> dialog
            = makeMessageBox(box, box.over ? box.over : QApplication::activeWindow());
        // In front of a window that stays on top (the login), the box must stay on top as well
        // for a desktop that does not keep a box above the window it belongs to.
        if (box.over && box.over->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
        dialog->exec();
        return messageBoxResult(*dialog);
    }

    int execDialog(QDialog *dialog) override
    {
        if (promptsToStderr())
            tellStderr(QStringLiteral("dialog: ") + dialog->objectName());
        return dialog->exec();
    }

    QString fileDialog(QWidget *parent, FileDialogRequest &request) override
    {
        QFileDialog dialog(parent, request.caption, request.directory);
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // The screens ask before overwriting themselves.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        dialog.setNameFilters(request.filters);
        if (request.filterIndex >= 0 && request.filterIndex < request.filters.size())
            dialog.selectNameFilter(request.filters.at(request.filterIndex));
        // Cancel or an empty selection returns an empty path and leaves request.filterIndex
        // unchanged.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        // indexOf gives -1 when the chosen filter is not among the given filters.
        request.filterIndex = request.filters.indexOf(dialog.selectedNameFilter());
        return dialog.selectedFiles().constFirst();
    }

    void openPath(const QString &path, std::function<void(bool opened)> whenKnown) override
    {
        openWithDesktop(path, std::move(whenKnown));
    }
};

QtPrompter realPrompter;
// Null means the real dialogs are used; setPrompter only stores the pointer and does not own it.
Prompter *current = nullptr;

} // namespace

// Enter's result: OkCancel with DefaultButton::No gives mrCancel, YesNo with it gives mrNo, and
// Ok-only always gives mrOk.
int defaultResult(const MessageBox &box)
{
    switch (box.buttons) {
    case Buttons::Ok:
        return mrOk;
    case Buttons::OkCancel:
        return box.defaultButton == DefaultButton::No ? mrCancel : mrOk;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
        return box.defaultButton == DefaultButton::No ? mrNo : mrYes;
    }
    return mrOk;
}

// Esc's result: a YesNo box has no Cancel, so Esc means No, and an Ok-only box answers Ok.
int escapeResult(const MessageBox &box)
{
    switch (box.buttons) {
    case Buttons::Ok:
        return mrOk;
    case Buttons::YesNo:
        return mrNo;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
        return mrCancel;
    }
    return mrCancel;
}

std::unique_ptr<QMessageBox> makeMessageBox(const MessageBox &box, QWidget *parent)
{
    // NoButton keeps the standard buttons out, so only the Chinese buttons added below appear.
    auto dialog = std::make_unique<QMessageBox>(
        qtIcon(box.icon), box.caption, box.text, QMessageBox::NoButton, parent);
    auto add = [&](const QString &text, QMessageBox::ButtonRole role, int result) {
        // The result is stored on each button, and buttonFor and messageBoxResult find it there.
        dialog->addButton(text, role)->setProperty("modalResult", result);
    };
    switch (box.buttons) {
    case Buttons::Ok:
        add(QStringLiteral("确定"), QMessageBox::AcceptRole, mrOk);
        break;
    case Buttons::OkCancel:
        add(QStringLiteral("确定"), QMessageBox::AcceptRole, mrOk);
        add(QStringLiteral("取消"), QMessageBox::RejectRole, mrCancel);
        break;
    case Buttons::YesNo:
        add(QStringLiteral("是(&Y)"), QMessageBox::YesRole, mrYes);
        add(QStringLiteral("否(&N)"), QMessageBox::NoRole, mrNo);
        break;
    case Buttons::YesNoCancel:
        add(QStringLiteral("是(&Y)"), QMessageBox::YesRole, mrYes);
        add(QStringLiteral("否(&N)"), QMessageBox::NoRole, mrNo);
        add(QStringLiteral("取消"), QMessageBox::RejectRole, mrCancel);
        break;
    }
    const auto buttonFor = [&](int result) -> QPushButton * {
        for (QAbstractButton *button : dialog->buttons()) {
            if (button->property("modalResult").toInt() == result)
                return qobject_cast<QPushButton *>(button);
        }
        return nullptr;
    };
    // Default and escape buttons are looked up by result, so they agree with defaultResult and
    // escapeResult, which the stderr mode also uses.
    dialog->setDefaultButton(buttonFor(defaultResult(box)));
    dialog->setEscapeButton(buttonFor(escapeResult(box)));
    // The box sizes itself to its layout whenever it is shown: a spacer as wide as the caption
    // needs, laid under the buttons, keeps it from shrinking below that.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog->layout())) {
        const QMargins margins = grid->contentsMargins();
        const int width = captionWidth(box.caption) - margins.left() - margins.right();
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                      grid->rowCount() - 1,
                      0,
                      1,
                      grid->columnCount());
    }
    return dialog;
}

int messageBoxResult(const QMessageBox &dialog)
{
    const QAbstractButton *clicked = dialog.clickedButton();
    // Closing with the title bar or Esc leaves no clicked button, so the escape button's result is
    // returned.
    if (!clicked)
        clicked = dialog.escapeButton();
    return clicked->property("modalResult").toInt();
}

Prompter &prompter()
{
    return current ? *current : realPrompter;
}

void setPrompter(Prompter *prompter)
{
    current = prompter;
}

QString applicationTitle()
{
    return QStringLiteral("Quenlor ");
}

void showMessage(const QString &text)
{
    // The caption is the application title, and the box has no icon and a single Ok button.
    prompter().message({applicationTitle(), Icon::None, text, Buttons::Ok});
}

int messageBox(const QString &text,
               const QString &caption,
               Icon icon,
               Buttons buttons,
               DefaultButton defaultButton)
{
    return prompter().message({caption, icon, text, buttons, defaultButton});
}

void notice(const QString &text)
{
    messageBox(text, QStringLiteral("提示"), Icon::Information);
}

bool askYesNo(const QString &text)
{
    // Esc answers No, so a dismissed question counts as a refusal.
    return messageBox(text, QStringLiteral("询问"), Icon::Question, Buttons::YesNo) == mrYes;
}

bool askYesNoDefaultNo(const QString &text)
{
    // Enter answers No here, so only an explicit Yes returns true.
    return messageBox(
               text, QStringLiteral("询问"), Icon::Question, Buttons::YesNo, DefaultButton::No)
           == mrYes;
}

void showError(const QString &text)
{
    prompter().message({applicationTitle(), Icon::Critical, text, Buttons::Ok});
}

int execModal(QDialog *dialog)
{
    return prompter().execDialog(dialog);
}

static QString fileDialog(bool save,
                          QWidget *parent,
                          const QString &caption,
                          const QString &directory,
                          const QStringList &filters,
                          int *filterIndex)
{
    // With a null filterIndex the dialog starts on the first filter and the chosen index is not
    // reported.
    FileDialogRequest request{save, caption, directory, filters, filterIndex ? *filterIndex : 0};
    QString path = prompter().fileDialog(parent, request);
    // After a cancel, the unchanged starting index is written back.
    if (filterIndex)
        *filterIndex = request.filterIndex;
    return path;
}

QString getOpenFileName(QWidget *parent,
                        const QString &caption,
                        const QString &directory,
                        const QStringList &filters,
                        int *filterIndex)
{
    return fileDialog(false, parent, caption, directory, filters, filterIndex);
}

QString getSaveFileName(QWidget *parent,
                        const QString &caption,
                        const QString &directory,
                        const QStringList &filters,
                        int *filterIndex)
{
    return fileDialog(true, parent, caption, directory, filters, filterIndex);
}

void openPath(const QString &path, const QString &failureText)
{
    // The callback may run later from the event loop, so failureText is captured by value. An
    // empty failureText keeps a failure silent, and the message runs guarded because it can come
    // outside any handler.
    prompter().openPath(path, [failureText](bool opened) {
        if (!opened && !failureText.isEmpty())
            guarded([&] { showMessage(failureText); });
    });
}

} // namespace ui
