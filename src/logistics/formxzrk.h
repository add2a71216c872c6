#pragma once

#include "common/documentversion.h"
#include "common/lookuprow.h"

#include <QDialog>
#include <QStringList>
#include <optional>

class DataGrid;
enum class UnitKind;
class PickerButton;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
struct LogisticsBillHeader;

// "编辑物流单管理": the logistics-bill editor. The bill's lines live in the workstation's scratch
// table dd_rkmxbls until the whole bill is saved to the server.
//
// Opening it (the logistics-bill list):
//   new bill:    TFormxzrk editor(list); editor.ini->click(); ui::execModal(&editor);
//   stored bill: TFormxzrk editor(list); editor.loadStoredBill(ddbh); ui::execModal(&editor);
// The editor stores everything itself. After each save it emits billStored with the number the
// bill was stored under, so the list can go to that bill even when it was renumbered.
class TFormxzrk : public QDialog
{
    Q_OBJECT
public:
    explicit TFormxzrk(QWidget *owner = nullptr);
    ~TFormxzrk() override;

    // Header boxes.
    QLineEdit *Edit1; // date "yyyy-mm-dd"
    PickerButton *BitBtn12;
    QLineEdit *Edit2;  // automatic number, read-only
    QLineEdit *esgdh;  // hand number
    QLineEdit *Edit21; // driver
    PickerButton *BitBtn10;
    QPushButton *BitBtn7; // "先添加司机"
    QLineEdit *Edit3;     // plate
    QLineEdit *Edit16;    // telephone
    QLineEdit *Edit20;    // the bill's remark
    // Hidden header boxes: only the editor and the list set them.
    QLineEdit *Edit4, *Edit5, *Edit9, *Edit19;
    QComboBox *ComboBox4, *ComboBox1, *ComboBox5, *ComboBox3;

    // Line boxes, in the order the operator fills them.
    QLineEdit *Edit22; // consignor
    PickerButton *BitBtn14;
    QPushButton *BitBtn21; // "先添收发货人"
    QLineEdit *Edit23;
    QLineEdit *Edit24; // consignee
    PickerButton *BitBtn20;
    QLineEdit *Edit25;
    QLineEdit *eshaddr;
    QComboBox *cbdzmc;
    QLineEdit *Edit6; // goods number
    PickerButton *BitBtn11;
    QPushButton *BitBtn15; // "先添加货物"
    QLineEdit *Edit7;      // goods name
    QLineEdit *Edit12, *Edit26, *Edit14, *etfje, *ehfje;
    QComboBox *cbzzzmc;
    QLineEdit *Edit17, *Edit15;
    QCheckBox *cbxz1; // "全选"

    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn13, *BitBtn4, *BitBtn5, *BitBtn6, *BitBtn8,
        *BitBtn9;
    QPushButton *ini, *ini2; // hidden: new bill, stored bill

    QMenu *popdy; // print commands
    QAction *MenuItem31, *MenuItem33;
    QMenu *popsj; // report design commands
    QAction *MenuItem1, *MenuItem3;
    QMenu *PopupMenu1; // the grid's views
    QAction *N1, *Excel1, *N4;

    DataGrid *DBGrid1;
    QStatusBar *sb1;
    // Status panels 0-5: "总件数", pieces, "总运费", freight, "总代收", collection.
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString &text);

    // True while the editor holds a stored bill (opened or saved), which its save replaces.
    bool holdsStoredBill() const { return m_opened.iid != 0; }
    // The stored bill's header row and the version the editor opened or last stored.
    const OpenedVersion &openedBill() const { return m_opened; }

    // Opens a stored bill for change: its lines are copied into the scratch table in iid order,
    // the editor is prepared as ini2 does and the header is filled from the stored row, whose
    // version the editor keeps for its save.
    void loadStoredBill(const QString &ddbh);

    // The handlers; each runs guarded when its control fires.
    void iniClick();
    void ini2Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void DBGrid1DblClick();
    void BitBtn13Click();
    void cbxz1Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn8Click();
    void BitBtn9Click();
    void MenuItem31Click();
    void MenuItem33Click();
    void MenuItem1Click();
    void MenuItem3Click();
    void N1Click();
    void Excel1Click();
    void N4Click();
    void BitBtn10Click();
    void BitBtn11Click();
    void BitBtn14Click();
    void BitBtn20Click();
    void BitBtn12Click();
    void BitBtn7Click();
    void BitBtn15Click();
    void BitBtn21Click();

    // Shows the scratch lines in iid order and the totals of all lines.
    void lineRefresh();
    // The save without the reset that follows it: checks, header stamp, server transaction. A
    // bill another workstation saved or deleted since the editor opened it is refused with
    // nothing written, the boxes and lines as they were.
    void SaveBill();

signals:
    // The bill is stored on the server under this number (a new bill may have been given a
    // fresh one meanwhile).
    void billStored(const QString &ddbh);

private:
    void buildForm();
    void connectHandlers();
    void showTotals(double sl, double yfje, double dsje);
    void showView(const QString &printedMark);
    void fillStationLists(QComboBox *arrival, QComboBox *transfer);
    void fillHiddenLists();
    // Runs the unit lookup for consignors or consignees; the unit chosen, if any.
    std::optional<LookupRow> pickUnit(UnitKind kind, QLineEdit *nameBox, QWidget *focusWhenNone);
    void clearLineBoxes();
    bool gridHoldsLines() const;
    LogisticsBillHeader headerFromBoxes() const;

    QLabel *m_panels[6];
    // The stored header row the editor opened or stored, and its version (iid 0 for a new bill):
    // its saves replace that row only, and only at that version.
    OpenedVersion m_opened;
};
