#pragma once

#include "platform/ui/prompter.h"

#include <QQueue>
#include <QVector>
#include <functional>

// Stands in for every box and dialog during a test. Plain OK boxes are recorded and need no
// answer; questions, dialogs and file dialogs take their answers from the script. Anything
// unscripted gets a safe answer (No, Cancel, no file) and fails the running test.
class FakePrompter : public ui::Prompter
{
public:
    FakePrompter();
    ~FakePrompter() override;

    using DialogHandler = std::function<int(QDialog *)>;

    void answer(int result); // the next question's answer (mrYes, mrNo, mrOk, mrCancel)
    void answerWithEnter();  // the next question answered as Enter answers it on the real box
    void onDialog(DialogHandler handler);                   // the next execDialog
    void onFile(const QString &path, int filterIndex = -1); // the next file dialog

    int message(const ui::MessageBox &box) override;
    int execDialog(QDialog *dialog) override;
    QString fileDialog(QWidget *parent, ui::FileDialogRequest &request) override;
    void openPath(const QString &path, std::function<void(bool opened)> whenKnown) override;

    QVector<ui::MessageBox> boxes;
    // What Enter answers on the real box of boxes[index]: mrNo for a question whose Yes
    // deletes or overwrites stored data.
    int defaultAnswer(qsizetype index) const;
    QStringList texts() const;
    QString lastText() const;
    QVector<QDialog *> dialogsShown;
    QVector<ui::FileDialogRequest> fileRequests;
    QStringList openedPaths;
    bool openPathResult = true; // the answer of every opening, unless it is done for real
    bool openForReal = false;   // open through the desktop opener (xdg-open on PATH) instead
    QVector<bool> openResults;  // the answers, as they came
    QStringList unexpected;
    void clear();

private:
    void fail(const QString &what);
    static constexpr int enterKey = -1; // in m_answers: the box's default button
    QQueue<int> m_answers;
    QQueue<DialogHandler> m_dialogs;
    QQueue<QPair<QString, int>> m_files;
};
