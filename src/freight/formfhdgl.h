#pragma once

#include "frame/childscreen.h"

class DataGrid;
class PickerButton;
class QLineEdit;
class QPushButton;
class TFormxzfhd;

// The number (djh) of the note whose header row was clicked last in the dispatch-note list;
// empty at program start. After the editor closes, the list moves back to that note.
extern QString ClickedDispatchNumber;

// "装车发货管理": lists stored loading-and-dispatch notes (headers above, the clicked note's rows
// below), opens the editor for a new or the current note, deletes notes (their waybills go back
// in stock) and exports the header grid.
class TFormfhdgl : public ChildScreen
{
    Q_OBJECT
public:
    explicit TFormfhdgl(QWidget *parent = nullptr);
    ~TFormfhdgl() override;

    QLineEdit *Edit1; // plate, owner or telephone
    QLineEdit *Edit2; // date from
    PickerButton *BitBtn7;
    QLineEdit *Edit3; // date to
    PickerButton *BitBtn8;
    QLineEdit *Edit4; // note number
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4, *BitBtn5, *BitBtn6;
    DataGrid *dbgrid1; // headers, over qfhhz
    DataGrid *dbgrid2; // rows of the clicked note, over qfhmx

    void BitBtn1Click();
    void dbgrid1CellClick();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildForm();
    void showRowsOf(const QString &djh);
    void runEditor(bool storedNote);
};
