/*
 * Stands in for the program's prompter during a test. It installs itself on construction, answers
 * message boxes, dialogs and file dialogs from queues the test fills in advance (answer, onDialog,
 * onFile), and records each prompt it gets. A box with no queued answer gets Ok when it offers
 * only Ok, and any question fails the test; a dialog or file dialog with nothing queued also fails
 * it. clear empties the records but not the queues.
 */
#include "support/fakeprompter.h"

#include "platform/ui/desktopopener.h"

#include <QDialog>
#include <QTest>

FakePrompter::FakePrompter()
{
    ui::setPrompter(this);
}

FakePrompter::~FakePrompter()
{
    ui::setPrompter(nullptr);
}

void FakePrompter::answer(int result)
{
    m_answers.enqueue(result);
}

void FakePrompter::answerWithEnter()
{
    // enterKey stands for the box's default button, which is resolved only when the box arrives.
    m_answers.enqueue(enterKey);
}

void FakePrompter::onDialog(DialogHandler handler)
{
    m_dialogs.enqueue(std::move(handler));
}

void FakePrompter::onFile(const QString &path, int filterIndex)
{
    m_files.enqueue({path, filterIndex});
}

void FakePrompter::fail(const QString &what)
{
    unexpected.append(what);
    // Failing records the prompt in `unexpected` and marks the test failed; the callers still
    // return a cancelling answer.
    QTest::qFail(qPrintable(QStringLiteral("unexpected prompt: ") + what), __FILE__, __LINE__);
}

int FakePrompter::message(const ui::MessageBox &box)
{
    boxes.append(box);
    if (!m_answers.isEmpty()) {
        const int answer = m_answers.dequeue();
        // Queued answers are used in order, one per box, including boxes that offer only Ok.
        return answer == enterKey ? ui::defaultResult(box) : answer;
    }
    switch (box.buttons) {
    case ui::Buttons::Ok:
        return ui::mrOk;
    case ui::Buttons::OkCancel:
        fail(QStringLiteral("question [%1] %2").arg(box.caption, box.text));
        return ui::mrCancel;
    case ui::Buttons::YesNo:
        fail(QStringLiteral("question [%1] %2").arg(box.caption, box.text));
        return ui::mrNo;
    case ui::Buttons::YesNoCancel:
        fail(QStringLiteral("question [%1] %2").arg(box.caption, box.text));
        return ui::mrCancel;
    }
    return ui::mrCancel;
}

int FakePrompter::execDialog(QDialog *dialog)
{
    dialogsShown.append(dialog);
    if (m_dialogs.isEmpty()) {
        fail(QStringLiteral("dialog %1 (%2)").arg(dialog->objectName(), dialog->windowTitle()));
        return ui::mrCancel;
    }
    // Show it so that focus and visibility behave as in the real modal run.
    dialog->show();
    // The handler runs while the dialog is shown, and the dialog is hidden again afterward.
    const int result = m_dialogs.dequeue()(dialog);
    dialog->hide();
    return result;
}

QString FakePrompter::fileDialog(QWidget *, ui::FileDialogRequest &request)
{
    fileRequests.append(request);
    if (m_files.isEmpty()) {
        fail(QStringLiteral("file dialog %1").arg(request.caption));
        return {};
    }
    const auto [path, filterIndex] = m_files.dequeue();
    // A negative filter index leaves the filter the request already had.
    if (filterIndex >= 0)
        request.filterIndex = filterIndex;
    return path;
}

void FakePrompter::openPath(const QString &path, std::function<void(bool opened)> whenKnown)
{
    openedPaths.append(path);
    auto record = [this, whenKnown = std::move(whenKnown)](bool opened) {
        openResults.append(opened);
        whenKnown(opened);
    };
    // Either way, `record` notes the result in openResults before passing it on to the caller's
    // callback.
    if (openForReal)
        ui::openWithDesktop(path, std::move(record));
    else
        record(openPathResult);
}

int FakePrompter::defaultAnswer(qsizetype index) const
{
    // The default for the box at this position in `boxes`, counted from 0.
    return ui::defaultResult(boxes.at(index));
}

QStringList FakePrompter::texts() const
{
    QStringList result;
    for (const auto &box : boxes)
        result.append(box.text);
    return result;
}

QString FakePrompter::lastText() const
{
    return boxes.isEmpty() ? QString() : boxes.constLast().text;
}

void FakePrompter::clear()
{
    boxes.clear();
    dialogsShown.clear();
    fileRequests.clear();
    openedPaths.clear();
    openResults.clear();
}
