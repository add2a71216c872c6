/*
 * Builds a form of labelled boxes in a grid above a row of buttons, recording for each box the
 * parameter it feeds, so values() can gather the form into the RowValues the writes take.
 * Subclasses add their boxes and derived values, mark required boxes with require(), and add
 * buttons whose actions run through ui::connectGuarded. RefuseDuplicateDialog inserts a new row
 * and refuses one that already exists; ReplaceByKeyDialog replaces the row of a key after
 * checking, on the business connection, that the opened row is unchanged and that no unknown row
 * holds the key; ChangeDialog leaves the write to its optional write function and closes with Yes
 * or No.
 */
#include "masterdata/masterdialog.h"

#include "data/dbhouse.h"
#include "data/fieldlengths.h"
#include "platform/ui/guard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// m_fields and m_buttons are made without a parent and are taken over when added to the vertical
// layout below.
MasterDialog::MasterDialog(QWidget *owner,
                           const QString &name,
                           const QString &caption,
                           const QString &table)
    : QDialog(owner)
    , m_table(table)
    , m_fields(new QGridLayout)
    , m_buttons(new QHBoxLayout)
{
    setObjectName(name);
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_fields);
    layout->addStretch();
    // This stretch comes before any button is added, so the buttons sit at the right end of their
    // row.
    m_buttons->addStretch();
    layout->addLayout(m_buttons);
    // Every dialog keeps its size: a resizable one gets the desktop's sizing handle.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString MasterDialog::boxText(const QWidget *box)
{
    // Only line edits and combo boxes give text; any other widget reads as empty, which
    // checkRequired takes as not filled.
    if (auto *edit = qobject_cast<const QLineEdit *>(box))
        return edit->text();
    // A fixed-list combo with no current item reads as empty, so a cleared choice fails a
    // requirement.
    if (auto *combo = qobject_cast<const QComboBox *>(box))
        return combo->isEditable() ? combo->currentText()
                                   : (combo->currentIndex() < 0 ? QString() : combo->currentText());
    return QString();
}

void MasterDialog::setBoxText(QWidget *box, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(box)) {
        edit->setText(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(box)) {
        // For a fixed list, text not among the items makes findText return -1, which clears the
        // selection instead of keeping the old one.
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
    }
}

void MasterDialog::addRow(const QString &label, QWidget *box, const QString &parameter)
{
    // Each row goes below the last, so boxes appear in the order they are added, the same order
    // m_values keeps.
    const int row = m_fields->rowCount();
    auto *caption = new QLabel(label, this);
    caption->setBuddy(box);
    m_fields->addWidget(caption, row, 0);
    m_fields->addWidget(box, row, 1);
    // A box with an empty parameter still gets an entry: boxes() returns it and reset clears it,
    // but values() leaves it out.
    m_values.append({parameter, box, {}});
    // Only boxes tied to a parameter are fitted to the length of that column in m_table.
    if (!parameter.isEmpty())
        fieldlengths::fitBox(box, m_table, parameter);
}

QLineEdit *
MasterDialog::addLineEdit(const QString &name, const QString &label, const QString &parameter)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setMinimumWidth(220);
    addRow(label, edit, parameter);
    return edit;
}

QComboBox *MasterDialog::addComboBox(const QString &name,
                                     const QString &label,
                                     const QString &parameter,
                                     const QStringList &items,
                                     bool editable)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(name);
    combo->setEditable(editable);
    combo->addItems(items);
    // Index -1 starts the combo with nothing chosen rather than its first item; an editable one
    // also has its edit text cleared.
    combo->setCurrentIndex(-1);
    if (editable)
        combo->setEditText(QString());
    addRow(label, combo, parameter);
    return combo;
}

void MasterDialog::addDerived(const QString &parameter, std::function<QString()> value)
{
    // A derived field has no box: values() calls the function each time it is read, and boxes()
    // skips it.
    m_values.append({parameter, nullptr, std::move(value)});
}

void MasterDialog::require(QWidget *box, const QString &message)
{
    m_required.append({box, message});
}

QPushButton *
MasterDialog::addButton(const QString &name, const QString &caption, std::function<void()> action)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    // With auto-default off, a focused button does not become the dialog's default, so Enter in a
    // box does not press it.
    button->setAutoDefault(false);
    m_buttons->addWidget(button);
    ui::connectGuarded(button, &QPushButton::clicked, this, std::move(action));
    return button;
}

QPushButton *MasterDialog::addCloseButton(const QString &name)
{
    return addButton(name, QStringLiteral("返回"), [this] { close(); });
}

void MasterDialog::checkRequired() const
{
    // Requirements are checked in the order require() was called; the first empty box gets the
    // focus before ui::refuse is raised.
    for (const Requirement &requirement : m_required) {
        if (boxText(requirement.box).isEmpty()) {
            requirement.box->setFocus();
            ui::refuse(requirement.message);
        }
    }
}

RowValues MasterDialog::values() const
{
    RowValues result;
    for (const Field &field : m_values) {
        if (field.parameter.isEmpty())
            continue;
        result.insert(field.parameter, field.derived ? field.derived() : boxText(field.box));
    }
    return result;
}

QList<QWidget *> MasterDialog::boxes() const
{
    QList<QWidget *> result;
    for (const Field &field : m_values) {
        if (field.box)
            result.append(field.box);
    }
    return result;
}

// Clears combos to the same state addComboBox starts them in: nothing chosen and, when editable,
// no edit text.
void MasterDialog::clearBoxes(const QList<QWidget *> &boxes)
{
    for (QWidget *box : boxes) {
        if (auto *edit = qobject_cast<QLineEdit *>(box)) {
            edit->clear();
        } else if (auto *combo = qobject_cast<QComboBox *>(box)) {
            combo->setCurrentIndex(-1);
            if (combo->isEditable())
                combo->setEditText(QString());
        }
    }
}

RefuseDuplicateDialog::RefuseDuplicateDialog(QWidget *owner,
                                             const QString &name,
                                             const QString &caption,
                                             KeyedStatements statements)
    : MasterDialog(owner, name, caption, statements.table)
    , m_statements(std::move(statements))
{
}

// This must be called with the name box before saving, as BitBtn1Click clears and focuses
// m_nameBox.
void RefuseDuplicateDialog::addButtons(QLineEdit *nameBox)
{
    m_nameBox = nameBox;
    BitBtn1
        = addButton(QStringLiteral("BitBtn1"), QStringLiteral("保存"), [this] { BitBtn1Click(); });
    BitBtn2 = addCloseButton(QStringLiteral("BitBtn2"));
}

void RefuseDuplicateDialog::BitBtn1Click()
{
    checkRequired();
    // A false from insertNewRow means the row exists; rowStored, clearing the name box and moving
    // the focus follow only a row that was inserted.
    if (!insertNewRow(m_statements, values()))
        ui::refuse(QStringLiteral("存在相同记录！"));
    emit rowStored();
    m_nameBox->clear();
    m_nameBox->setFocus(Qt::OtherFocusReason);
}

ReplaceByKeyDialog::ReplaceByKeyDialog(QWidget *owner,
                                       const QString &name,
                                       const QString &caption,
                                       Settings settings)
    : MasterDialog(owner, name, caption, settings.statements.table)
    , m_settings(std::move(settings))
    , m_known(dbhouse->adoacccon, m_settings.statements.table)
{
}

void ReplaceByKeyDialog::openOn(const Query &rows)
{
    // The columns are the parameters values() yields, so the opened row is read over exactly the
    // fields this dialog writes.
    const QStringList columns = values().keys();
    m_opened = openedRow(rows, columns, m_settings.statements);
}

void ReplaceByKeyDialog::reset()
{
    clearBoxes(boxes());
}

void ReplaceByKeyDialog::save()
{
    checkRequired();
    const RowValues row = values();
    const KeyedStatements &statements = m_settings.statements;
    // The check runs on the business connection inside the replace: it refuses the save when the
    // row opened by openOn has changed, or when a row of the same key exists whose iid m_known
    // does not hold.
    const ReplacedRow replaced = replaceRow(statements, row, [&](Connection &business) {
        requireRowUnchanged(business, m_opened);
        requireNoUnknownRowOfKey(
            business, statements.table, statements.key, row, m_known, statements.kind);
    });
    // Each row this dialog stores is added to m_known, so a second save of the same key is not
    // refused as unknown.
    m_known.add(replaced.iid);
    // From here on the dialog adds: the row it was opened on is no longer what it shows.
    m_opened = {};
    // With closeWhenReplaced, replacing an existing row closes the dialog with mrOk after the
    // message; a new row, or any save without that setting, clears the boxes and keeps the dialog
    // open.
    if (m_settings.closeWhenReplaced && replaced.existed) {
        emit rowStored();
        ui::showMessage(QStringLiteral("修改保存成功！"));
        done(ui::mrOk);
        return;
    }
    // The boxes are cleared before rowStored is emitted and before any message is shown.
    reset();
    emit rowStored();
    if (m_settings.closeWhenReplaced)
        ui::showMessage(QStringLiteral("新增保存成功！"));
    else if (!m_settings.savedMessage.isEmpty())
        ui::showMessage(m_settings.savedMessage);
    // The dialog stays open for the next entry: typing goes straight into its first box.
    if (!boxes().isEmpty())
        boxes().first()->setFocus(Qt::OtherFocusReason);
}

ChangeDialog::ChangeDialog(QWidget *owner,
                           const QString &name,
                           const QString &caption,
                           const QString &table)
    : MasterDialog(owner, name, caption, table)
{
}

void ChangeDialog::addButtons()
{
    BitBtn1 = addButton(QStringLiteral("BitBtn1"), QStringLiteral("确定"), [this] {
        // write may be empty; the dialog still closes with mrYes.
        if (write)
            write();
        done(ui::mrYes);
    });
    BitBtn2
        = addButton(QStringLiteral("BitBtn2"), QStringLiteral("返回"), [this] { done(ui::mrNo); });
}
