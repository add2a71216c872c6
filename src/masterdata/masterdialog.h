#pragma once

#include "common/openedrow.h"
#include "masterdata/masterwrites.h"

#include <QDialog>
#include <QVector>
#include <functional>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

// What every master-data dialog is made of: labelled boxes that feed the named parameters of its
// statements, and a row of buttons under them. Buttons are never auto-default, so Enter in a box
// presses nothing.
class MasterDialog : public QDialog
{
    Q_OBJECT
public:
    // The text of a line edit or combo box (a drop-down list with nothing chosen gives '').
    static QString boxText(const QWidget *box);
    static void setBoxText(QWidget *box, const QString &text);

    // Parameter -> text of every box and derived value.
    RowValues values() const;

signals:
    // A row was written; the list that opened the dialog reads its own rows again.
    void rowStored();

protected:
    // A box whose parameter is a column of `table` takes no more than that column holds.
    MasterDialog(QWidget *owner, const QString &name, const QString &caption, const QString &table);

    QLineEdit *
    addLineEdit(const QString &name, const QString &label, const QString &parameter = {});
    QComboBox *addComboBox(const QString &name,
                           const QString &label,
                           const QString &parameter,
                           const QStringList &items,
                           bool editable);
    // A parameter computed from the boxes when the row is written (quick codes).
    void addDerived(const QString &parameter, std::function<QString()> value);
    // Boxes that must not be empty, checked in the order of these calls.
    void require(QWidget *box, const QString &message);
    // A button in the row under the boxes; its action runs guarded.
    QPushButton *
    addButton(const QString &name, const QString &caption, std::function<void()> action);
    // "返回": closes the dialog.
    QPushButton *addCloseButton(const QString &name);

    // Shows the message of the first empty required box, focuses it and ends the action.
    void checkRequired() const;
    // Empties the given boxes; a drop-down list is left with nothing chosen.
    static void clearBoxes(const QList<QWidget *> &boxes);
    QList<QWidget *> boxes() const;

private:
    struct Field
    {
        QString parameter;
        QWidget *box = nullptr;
        std::function<QString()> derived;
    };
    struct Requirement
    {
        QWidget *box;
        QString message;
    };
    void addRow(const QString &label, QWidget *box, const QString &parameter);

    QString m_table;
    QGridLayout *m_fields;
    QHBoxLayout *m_buttons;
    QVector<Field> m_values;
    QVector<Requirement> m_required;
};

// An add dialog that refuses a key that is stored already with "存在相同记录！", inserts a new
// one, announces it, empties the name box and stays open for the next entry.
class RefuseDuplicateDialog : public MasterDialog
{
    Q_OBJECT
public:
    QPushButton *BitBtn1 = nullptr; // "保存"
    QPushButton *BitBtn2 = nullptr; // "返回"

    void BitBtn1Click();

protected:
    RefuseDuplicateDialog(QWidget *owner,
                          const QString &name,
                          const QString &caption,
                          KeyedStatements statements);
    // Adds "保存" and "返回"; the name box is emptied after each save.
    void addButtons(QLineEdit *nameBox);

private:
    KeyedStatements m_statements;
    QLineEdit *m_nameBox = nullptr;
};

// An add dialog that replaces the stored rows of the typed key by one new row and announces it.
// What it does after a save differs: the vehicle and unit dialogs close after replacing a stored
// key and reset for the next entry otherwise; the others empty their boxes, optionally say so, and
// stay open. A save never replaces a row that another workstation stored after the dialog opened,
// nor, when the dialog was opened on a stored row, a row changed or deleted meanwhile: it writes
// nothing, says so and keeps the boxes.
class ReplaceByKeyDialog : public MasterDialog
{
    Q_OBJECT
public:
    void save();
    // Empties every box (the hidden reset button of the vehicle and unit dialogs).
    void reset();
    // The dialog changes the current row of `rows` (a list's "修改"), which fills its boxes.
    void openOn(const Query &rows);

protected:
    struct Settings
    {
        KeyedStatements statements;
        // true: "修改保存成功！" and close after a replace, else reset and "新增保存成功！".
        bool closeWhenReplaced = false;
        QString savedMessage; // shown after every save when not empty
    };
    ReplaceByKeyDialog(QWidget *owner,
                       const QString &name,
                       const QString &caption,
                       Settings settings);

private:
    Settings m_settings;
    OpenedRow m_opened;
    KnownRows m_known; // the table's rows when the dialog opened, and those it stored since
};

// A change dialog without code of its own: "确定" closes it with 6, "返回" with 7. The screen that
// opened it gives the write, which "确定" runs first: a refused write keeps the dialog open with
// what the clerk typed.
class ChangeDialog : public MasterDialog
{
    Q_OBJECT
public:
    QPushButton *BitBtn1 = nullptr; // "确定"
    QPushButton *BitBtn2 = nullptr; // "返回"
    std::function<void()> write;

protected:
    ChangeDialog(QWidget *owner, const QString &name, const QString &caption, const QString &table);
    void addButtons();
};
