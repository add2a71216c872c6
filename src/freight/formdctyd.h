#pragma once

#include <QDialog>

class DataGrid;
class PickerButton;
class Query;
class QLineEdit;
class QPushButton;

// "托运单查询": picks one in-stock waybill for the dispatch-note editor. The caller fills the
// data module's qwty (listWaybillsInStock), runs the dialog, and on 6 reads the current row of
// qwty. Only "确定"
// chooses (6); "返回" closes with 7. "查询" searches qwty again within the date range.
class TFormdctyd : public QDialog
{
    Q_OBJECT
public:
    explicit TFormdctyd(QWidget *owner = nullptr);

    QPushButton *BitBtn1; // 确定
    QPushButton *BitBtn2; // 返回
    QLineEdit *Edit1;     // goods name, consignee or consignee telephone
    QPushButton *BitBtn3; // 查询
    QLineEdit *Edit2;     // date from
    PickerButton *BitBtn4;
    QLineEdit *Edit3; // date to
    PickerButton *BitBtn5;
    DataGrid *DBGrid1;

    void FormShow();
    void BitBtn3Click();

protected:
    void showEvent(QShowEvent *event) override;
};

// Opens `q` on the waybills in stock whose goods name, consignee or consignee telephone contain
// `text`, filled in between the dates of the boxes `from` and `to` where they hold one, in
// waybill number order: what the picker lists, first for the editor's goods-number cell and
// then for the picker's own boxes. Text in `from` or `to` that is no date is a conversion error.
void listWaybillsInStock(Query &q,
                         const QString &text,
                         const QString &from = QString(),
                         const QString &to = QString());
