#pragma once

#include "common/documentversion.h"
#include "common/lookuprow.h"

#include <QDialog>
#include <optional>

class PickerButton;
enum class UnitKind;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class Query;
struct Waybill;

// "编辑托运单": the waybill editor. The list opens it modally:
//   new waybill:    TFormxztyd editor(list); editor.BitBtn1Click(); ui::execModal(&editor);
//   stored waybill: TFormxztyd editor(list); editor.BitBtn1Click(); editor.BitBtn1->hide();
//                   editor.loadWaybill(*list.list()); ui::execModal(&editor);
// A new waybill is stored under a fresh number when another editor took its number meanwhile; a
// loaded one keeps its number.
class TFormxztyd : public QDialog
{
    Q_OBJECT
public:
    explicit TFormxztyd(QWidget *owner = nullptr);
    ~TFormxztyd() override;

    QLineEdit *Edit1; // date
    PickerButton *BitBtn4;
    QLineEdit *esgdjh;                 // hand number
    QLineEdit *Edit2;                  // key number, hidden
    QComboBox *cbfzmc;                 // departure station
    QComboBox *ComboBox4;              // arrival station
    QLineEdit *Edit3, *Edit4, *Edit13; // consignee, telephone, address
    PickerButton *BitBtn7;
    QLineEdit *Edit5, *Edit6, *Edit14; // consignor, telephone, address
    PickerButton *BitBtn8;
    QLineEdit *Edit18, *Edit19, *Edit20; // plate, driver, driver's telephone
    PickerButton *BitBtn9;
    // Goods line 1: name, material, packaging, pieces, weight, vehicle type, freight.
    QLineEdit *Edit8;
    PickerButton *BitBtn10;
    QLineEdit *Edit7;
    QComboBox *ComboBox1;
    QLineEdit *Edit9, *Edit10;
    QComboBox *cbcx1;
    QLineEdit *Edit17;
    // Goods line 2.
    QLineEdit *Edit16;
    PickerButton *BitBtn11;
    QLineEdit *Edit15;
    QComboBox *ComboBox5;
    QLineEdit *Edit21, *Edit22;
    QComboBox *cbcx2;
    QLineEdit *Edit23;
    // Declared value, insurance, delivery, other fees, freight total.
    QLineEdit *Edit24, *Edit25, *Edit26, *Edit27, *Edit12;
    QPushButton *comje;
    QComboBox *ComboBox7; // payment method
    QLineEdit *Edit28;    // collection on delivery
    QComboBox *ComboBox8; // handover method
    QPlainTextEdit *Memo1;
    QPushButton *BitBtn6, *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn5;
    QCheckBox *cb1; // print on save

    // Hidden controls that keep their start values or those of a loaded waybill.
    QRadioButton *rbys1, *rbys2, *rbys3;         // 公路, 铁路, 航空
    QRadioButton *rbjs1, *rbjs2, *rbjs3, *rbjs4; // 现付, 到付, 回单付, 月结
    QRadioButton *rbsh1, *rbsh2;                 // 是, 否
    QLineEdit *Edit11;                           // volume
    QComboBox *ComboBox2, *ComboBox3;
    QPushButton *prt; // direct print

    // True once the editor holds a stored waybill (loaded, or saved and not yet reset).
    bool holdsStoredWaybill() const { return m_opened.iid != 0; }
    // The stored row and the version the editor opened or last stored.
    const OpenedVersion &openedWaybill() const { return m_opened; }
    // Copies the current row of a waybill query (the list's) into the boxes; its row_version is
    // the version the save compares.
    void loadWaybill(const Query &row);
    // The boxes converted for the save; throws ConversionError.
    Waybill waybillFromBoxes() const;
    // The save's and the print's step that puts "0" into every empty numeric box.
    void fillEmptyNumbers();

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn6Click();
    void prtClick();
    void BitBtn5Click();
    void cb1Click();
    void comjeClick();
    void BitBtn4Click();
    void BitBtn9Click();
    void BitBtn7Click();
    void BitBtn8Click();
    void BitBtn10Click();
    void BitBtn11Click();

signals:
    // A save stored the waybill under `djh`: `replaced` when it updated a stored waybill (the
    // editor has closed), false for a new one (the editor goes on with the next). The list that
    // opened the editor reads its rows again on this.
    void waybillStored(const QString &djh, bool replaced);
    // A save was refused: another workstation saved or deleted the waybill after the editor
    // opened it. The list reads its rows again, so the waybill opens as it now stands.
    void waybillChangedElsewhere();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void connectHandlers();
    void FormShow();
    void refillLists();
    std::optional<LookupRow> pickUnit(UnitKind kind, QLineEdit *box, QWidget *focusWhenNone);
    void pickGoods(QLineEdit *nameBox, QLineEdit *materialBox);

    // The stored row the editor holds and its version (iid 0: none): its saves update that row
    // only, and only at that version.
    OpenedVersion m_opened;
};
