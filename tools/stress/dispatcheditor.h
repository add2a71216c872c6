#pragma once

#include "savelog.h"

#include "common/saveinputs.h"
#include "freight/dispatchsave.h"

#include <QString>

class Connection;

// The dispatch editor (装车发货) of one workstation without its widgets: each step runs the
// editor's own steps (dispatchediting) on the workstation's scratch rows and journal, under the
// editor's holder, so that its picks, drops, saves and start-up recovery meet the other
// workstations exactly as the editor's do. A refusal the editor would show comes back as an
// Error. Every save and close of a note is recorded in the workstation's save log.
class DispatchEditorSteps
{
public:
    // The editor of the workstation's operator, on its business and local connections; the plate
    // is what the operator fills in for every new note, dated the inputs' day.
    DispatchEditorSteps(const SaveInputs &inputs,
                        Connection &local,
                        const QString &plate,
                        SaveLog &saves);

    // A new editor opens: what the last editor of this workstation left in its journal and
    // rows is settled (the recovery after a crash), the editor draws its holder, and a new
    // note draws its number.
    void start();
    // The picker's choice put on scratch row `row`; `previousNote` is the waybill's fhdh as the
    // picker listed it. False when another workstation had dispatched the waybill meanwhile.
    bool pick(int row, const DispatchRow &picked, const QString &previousNote);
    // The row deleted with the "删除一行" button.
    void deleteRow(int row);
    // The row's goods name emptied by hand: the row goes, with its pick, at the next save.
    void clearGoodsName(int row);
    // The preview's settling of the rows, without the print itself.
    void preview();
    // The "保存" button. A stored note that was replaced closes the editor, and a new one starts.
    // Refused because another workstation changed or deleted the note since it was opened
    // (DocumentChanged, thrown on), the clerk closes the editor and opens the note again.
    void save();
    // The editor closes: the note is stored as it stands, or given up when it has no rows. When
    // another workstation changed or deleted the note, the clerk closes without storing it.
    void close();
    // The clerk's close and the new editor after it. When the close is refused, the clerk
    // deletes the rows that say why and closes again, up to three times in all.
    void closeAndStartAgain();
    // A stored note opened from the list for change (its header row iid); the note on screen
    // closes first. A note deleted meanwhile leaves the editor on a new note.
    void openStoredNote(qint64 iid);

    const QString &note() const { return m_header.djh; }
    const QString &holder() const { return m_holder; }
    bool holdsStoredNote() const { return m_opened.iid != 0; }

private:
    void resetNote();
    void adoptStored(const dispatchnote::StoreResult &stored);
    qint64 rowId(int row) const;
    QVector<int> refusedRows(const QString &refusal) const;

    SaveInputs m_inputs;
    Connection &m_local;
    QString m_plate;
    QString m_holder;
    SaveLog &m_saves;
    DispatchNoteHeader m_header;
    OpenedVersion m_opened; // the stored header row the editor holds, with its version
};
