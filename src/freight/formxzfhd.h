#pragma once

#include "freight/dispatchrowmodel.h"
#include "freight/dispatchsave.h"

#include <QDialog>
#include <QTableView>

class Connection;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "编辑装车发货": the loading-and-dispatch note editor. Its rows live in the workstation's scratch
// table x_fhmxbls (query qfhmxbd) until the note is saved; picking a waybill into a row marks
// the waybill dispatched at once and held by this editor (its holder token), and a row dropped
// without being stored returns it to stock unless the stored note still carries it (then the
// save that drops it does). Every close stores the note the screen shows (FormClose). The editor
// remembers the version of the stored note it opened or stored: a save or close of a note that
// another workstation saved or deleted since stores nothing, and the clerk may then close without
// storing (its own picks go back) and open the note again. Its first reset settles what the
// workstation's last editor left and draws its holder.
//
// The dispatch-note list opens it: new note: TFormxzfhd e(list); e.BitBtn1Click(); execModal;
// stored note: ... e.BitBtn1Click(); e.loadStoredNote(*list.list()); execModal.
class TFormxzfhd : public QDialog
{
    Q_OBJECT
public:
    explicit TFormxzfhd(QWidget *owner = nullptr);
    ~TFormxzfhd() override;

    QLineEdit *Edit1;      // date
    QPushButton *BitBtn4;  // ">>>" beside the date, no action
    QLineEdit *Edit2;      // note number, read-only
    QPlainTextEdit *Memo1; // remark
    QComboBox *ComboBox4;  // arrival station
    QLineEdit *Edit3;      // plate
    QPushButton *BitBtn7;  // vehicle lookup
    QLineEdit *Edit10;     // owner
    QLineEdit *Edit4;      // telephone on the vehicle
    QTableView *DBGrid2;
    DispatchRowModel *rowModel;
    DispatchRowDelegate *rowDelegate;
    QLineEdit *Edit5, *Edit6, *Edit7, *Edit8; // costs
    QLineEdit *Edit9;                         // cost total
    QPushButton *BitBtn8, *BitBtn6, *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn5;
    QCheckBox *cb1;
    QPushButton *btnfh, *prt; // hidden: page grouping, direct print

    // True while the editor holds a note that is stored under its number (opened from the
    // list, or saved by this editor): saving replaces it, and a close without rows removes it,
    // as long as no other workstation saved or deleted it since.
    bool holdsStoredNote() const { return m_opened.iid != 0; }
    // The token that marks the waybills this editor's picks hold on the server; drawn by the
    // first reset.
    const QString &holder() const { return m_holder; }
    // The list's change command on the note of the list's current row: its header and rows as
    // stored now, 15 blank rows below them; "重填" is hidden. Refused when the note is gone.
    void loadStoredNote(const Query &header);

    void BitBtn1Click(); // reset for a new note
    void DBGrid2EditButtonClick();
    void DBGrid2CellClick();
    void DBGrid2Exit();
    void BitBtn8Click();
    void Edit5Change(); // one body for the four cost boxes
    void BitBtn7Click();
    void FormShow();
    void cb1Click();
    void BitBtn3Click();
    void BitBtn2Click();
    // The close-time save; the editor stays open when it fails. When another workstation
    // changed or deleted the note, the clerk may close without storing it.
    void FormClose();
    void btnfhClick();
    void BitBtn6Click();
    void prtClick();
    void BitBtn5Click();

    // The pending cell edit is written to its row.
    void commitPendingEdit();
    // Down on the grid's last row appends a blank row that carries the note number.
    void appendRowBelow();

signals:
    // The note was stored under `djh` (by "保存" or by the close-time save): `replaced` when a
    // stored note of that number was replaced. The note list that opened the editor reads its
    // rows again on this.
    void noteStored(const QString &djh, bool replaced);

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void requireHeaderBoxes();
    void fillEmptyCostBoxes();
    DispatchNoteHeader headerFromBoxes() const;
    void refreshRows(int currentRow);
    void adoptStored(const dispatchnote::StoreResult &stored);
    void resetNote();

    // The data module's business and local connections, and its dataset of the scratch rows
    // that the grid shows.
    Connection &m_server;
    Connection &m_local;
    Query *m_rows;
    // The stored header row the editor holds with the version it opened or stored (iid 0:
    // none): its saves replace that row only while it still holds that version.
    OpenedVersion m_opened;
    QString m_holder;
};
