// A workstation that never stops working on dispatch notes: picks, re-picks, cleared rows,
// deleted rows, saves, previews, closes, stored notes opened again and deleted in the list, in
// a random order, until the recovery test kills it. It writes "ready" once its editor has
// started and one line per finished step.
//
// Arguments: program folder, engine ("sqlite" or "postgres"), business database (SQLite file
// or PostgreSQL database), PostgreSQL port, user, server name, random seed.

#include "data/dbhouse.h"
#include "freight/dispatchsave.h"
#include "freight/formdctyd.h"
#include "freight/formxzfhd.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "platform/ui/prompter.h"
#include "settings/globalsettings.h"
#include "tst_dispatch_fixture.h"

#include <QRandomGenerator>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

// Answers every box with its default and every dialog through the step's handler: nobody sits
// at this workstation.
class UnattendedPrompter : public ui::Prompter
{
public:
    // Installs itself through ui::setPrompter for as long as it lives; as a member of Workstation,
    // it stays installed for the whole run.
    UnattendedPrompter() { ui::setPrompter(this); }
    ~UnattendedPrompter() override { ui::setPrompter(nullptr); }
    int message(const ui::MessageBox &box) override
    {
        texts.append(box.text);
        // Each box text is kept so that save() can look for the success message. A box with only
        // Ok gets Ok, and every other box gets Yes, so confirmations always go ahead.
        return box.buttons == ui::Buttons::Ok ? ui::mrOk : ui::mrYes;
    }
    int execDialog(QDialog *dialog) override
    {
        // std::exchange clears the handler before it runs, so a handler answers at most one
        // dialog. A second dialog in the same step, or one with no handler set, gets Cancel.
        const auto handler = std::exchange(onDialog, nullptr);
        return handler ? handler(dialog) : int(ui::mrCancel);
    }
    // No file is ever chosen: the caller gets an empty path.
    QString fileDialog(QWidget *, ui::FileDialogRequest &) override { return {}; }
    void openPath(const QString &, std::function<void(bool)> whenKnown) override
    {
        // Reports at once that the path was not opened, so no step waits on a desktop program.
        whenKnown(false);
    }

    std::function<int(QDialog *)> onDialog;
    QStringList texts;
};

// Drives one dispatch-note editor through random steps. The seed fixes the sequence of random
// draws, and the draws themselves depend on how many rows the database offers.
class Workstation
{
public:
    explicit Workstation(quint32 seed)
        : m_random(seed)
    {
    }

    void startEditor()
    {
        // Assigning a new editor destroys the one held before.
        m_editor = std::make_unique<TFormxzfhd>();
        ui::guarded([this] {
            m_editor->BitBtn1Click();
            typeHeader();
        });
    }

    void step()
    {
        // Draws a row from 0 to 5 and an action from 0 to 11, weighted by the cases. Draws 0 to 2
        // pick (a quarter of the steps), 6 and 7 save (a sixth), and 11 falls to the default case,
        // which deletes a stored note.
        const int row = int(m_random.bounded(6));
        switch (m_random.bounded(12)) {
        case 0:
        case 1:
        case 2:
            pick(row);
            break;
        case 3:
            setGoodsName(row, QString());
            break;
        case 4:
            setGoodsName(row, QStringLiteral("散件"));
            break;
        case 5:
            deleteRow(row);
            break;
        case 6:
        case 7:
            save();
            break;
        case 8:
            // The preview (BitBtn6) has every dialog it opens accepted with Ok.
            m_prompter.onDialog = [](QDialog *) { return int(ui::mrOk); };
            ui::guarded([this] { m_editor->BitBtn6Click(); });
            break;
        case 9:
            closeEditor();
            break;
        case 10:
            openStoredNote();
            break;
        default:
            deleteStoredNote();
            break;
        }
        // Cleared after each step, so a handler one step left unused cannot answer the next step's
        // dialog, and save() sees only its own step's texts.
        m_prompter.onDialog = nullptr;
        m_prompter.texts.clear();
    }

private:
    void typeHeader()
    {
        m_editor->Edit3->setText(QStringLiteral("京A12345"));
        m_editor->Edit10->setText(QStringLiteral("赵师傅"));
        m_editor->ComboBox4->setEditText(QStringLiteral("广州"));
    }

    QModelIndex cell(int row, int column = 0) const
    {
        // Column 0 is the cell a pick fills, and column 1 holds the goods name that setGoodsName
        // writes.
        return m_editor->rowModel->index(row, column);
    }

    void pick(int row)
    {
        m_editor->DBGrid2->setCurrentIndex(cell(row));
        // The row is made current and its first cell emptied before the edit button opens the
        // picker.
        m_editor->rowModel->setData(cell(row), QString());
        m_prompter.onDialog = [this](QDialog *dialog) {
            auto *picker = qobject_cast<TFormdctyd *>(dialog);
            // The handler takes a random row of the waybills in dbhouse->qwty and clicks the
            // picker's BitBtn1. When the dialog is not a TFormdctyd or nothing is offered, it
            // answers No.
            Query *offered = dbhouse->qwty;
            if (!picker || offered->isEmpty())
                return int(ui::mrNo);
            offered->setCurrentRow(int(m_random.bounded(offered->recordCount())));
            picker->BitBtn1->click();
            return picker->result();
        };
        ui::guarded([this] { m_editor->DBGrid2EditButtonClick(); });
    }

    // A stored note's save closes the editor; a new note's save resets it for the next one.
    void save()
    {
        // This is read before the click, because the save changes what the editor holds. A new
        // editor is started only for a stored note, and only when the success text "修改成功！" was
        // shown.
        const bool stored = m_editor->holdsStoredNote();
        ui::guarded([this] { m_editor->BitBtn2Click(); });
        if (stored && m_prompter.texts.contains(QStringLiteral("修改成功！")))
            startEditor();
    }

    void setGoodsName(int row, const QString &name)
    {
        m_editor->rowModel->setData(cell(row, 1), name);
    }

    void deleteRow(int row)
    {
        m_editor->DBGrid2->setCurrentIndex(cell(row));
        ui::guarded([this] { m_editor->BitBtn8Click(); });
    }

    void closeEditor()
    {
        // reject closes the editor's dialog; startEditor then replaces it with one on a new note.
        m_editor->reject();
        startEditor();
    }

    void openStoredNote()
    {
        m_editor->reject();
        m_editor = std::make_unique<TFormxzfhd>();
        ui::guarded([this] {
            m_editor->BitBtn1Click();
            // Stored notes are read through the test dataset qfhhz in djh order, and a random one
            // is loaded. With no stored notes, the fresh editor stays on a new note with a typed
            // header.
            Query *notes = testDataset(QStringLiteral("qfhhz"));
            notes->close();
            notes->setSql(QStringLiteral("select * from x_fhhzb order by djh "));
            notes->open();
            if (notes->isEmpty()) {
                typeHeader();
                return;
            }
            notes->setCurrentRow(int(m_random.bounded(notes->recordCount())));
            m_editor->loadStoredNote(*notes);
        });
    }

    void deleteStoredNote()
    {
        ui::guarded([this] {
            // A separate query on the business connection picks the note to delete.
            Query notes(&dbhouse->adoacccon, QStringLiteral("workerNotes"));
            notes.setSql(QStringLiteral("select djh from x_fhhzb order by djh "));
            notes.open();
            if (notes.isEmpty())
                return;
            notes.setCurrentRow(int(m_random.bounded(notes.recordCount())));
            const QString djh = notes.text(QStringLiteral("djh"));
            notes.close();
            // The list never deletes the note this editor holds.
            if (djh.compare(m_editor->Edit2->text(), Qt::CaseInsensitive) != 0)
                dispatchnote::deleteNote(dbhouse->adoacccon, djh);
        });
    }

    QRandomGenerator m_random;
    // m_prompter is declared before m_editor, so the editor is destroyed first while the prompter
    // is still installed.
    UnattendedPrompter m_prompter;
    std::unique_ptr<TFormxzfhd> m_editor;
};

} // namespace

int main(int argc, char *argv[])
{
    QuenlorApplication application(argc, argv);
    const QStringList args = application.arguments();
    // The program name plus seven arguments make eight.
    if (args.size() != 8) {
        std::fprintf(stderr, "dispatch_worker: seven arguments expected\n");
        return 2;
    }
    // Settings come from quenlor.ini in the program folder, and the database entries are then
    // overwritten from the arguments. The third argument fills both the SQLite file and the
    // PostgreSQL database, so either engine finds it.
    GlobalSettings = new TGlobal(args.at(1) + QStringLiteral("/quenlor.ini"));
    GlobalSettings->database.engine = args.at(2);
    GlobalSettings->database.sqliteFile = args.at(3);
    GlobalSettings->database.database = args.at(3);
    // toInt gives 0 when the port argument is not a number.
    GlobalSettings->database.port = args.at(4).toInt();
    GlobalSettings->database.user = args.at(5);
    dbhouse = new Tdbhouse();
    dbhouse->openLocal();
    dbhouse->openServer(args.at(6));
    dispatchtest::logIn();

    // toUInt gives 0 for a seed that is not a number, so the run is still repeatable.
    Workstation workstation(args.at(7).toUInt());
    workstation.startEditor();
    // Flushed at once so that the test reading stdout sees "ready" and each "step" while the
    // process runs.
    std::printf("ready\n");
    std::fflush(stdout);
    // The loop never returns; the process ends only when it is killed.
    for (;;) {
        workstation.step();
        std::printf("step\n");
        std::fflush(stdout);
    }
}
