/*
 * Builds an editor's boxes from a formtable::Form in one pass. Each Box becomes the widget its
 * member's pointer type asks for; that widget is stored into the member, named, sized and, unless
 * out of sight, placed with an optional label into its area's grid or row. Pickers come next and
 * find their text boxes by object name, so each picker's box must be a line edit made earlier in
 * the same call. Notes come last. A table that names an unknown area, a missing picker box or both
 * a width and a length throws Error.
 */
#include "common/formtable.h"

#include "data/fieldlengths.h"
#include "platform/error.h"
#include "platform/ui/pickerbutton.h"
#include "platform/ui/widgets.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <type_traits>

namespace formtable {

namespace {

// An editable list starts with no current item and empty text; a list that cannot be typed in
// stays on its first item, which a combo box selects when items are added to it empty.
QComboBox *newList(QWidget *parent, const Box &box)
{
    auto *list = new QComboBox(parent);
    if (box.options & (Box::Editable | Box::FreeText))
        list->setEditable(true);
    // FreeText drops the completer and the insert policy, so typed text is neither completed from
    // the items nor appended to them on Enter.
    if (box.options & Box::FreeText) {
        list->setCompleter(nullptr);
        list->setInsertPolicy(QComboBox::NoInsert);
    }
    if (box.dropDownRows > 0)
        list->setMaxVisibleItems(box.dropDownRows);
    if (!box.items.isEmpty()) {
        list->addItems(box.items);
        if (list->isEditable()) {
            list->setCurrentIndex(-1);
            list->setEditText(QString());
        }
    }
    return list;
}

QWidget *newBox(QWidget *parent, const Box &box)
{
    const QString caption = QString::fromUtf8(box.caption);
    const bool checked = box.options & Box::Checked;
    // The member's pointer type picks the widget: stripping both pointer levels of QCheckBox **
    // gives QCheckBox, and writing through the pointer makes the editor's field refer to the new
    // widget.
    return std::visit(
        [&](auto **member) -> QWidget * {
            using Widget = std::remove_pointer_t<std::remove_pointer_t<decltype(member)>>;
            Widget *widget = nullptr;
            if constexpr (std::is_same_v<Widget, QLineEdit>) {
                widget = new QLineEdit(parent);
                if (box.options & Box::ReadOnly)
                    widget->setReadOnly(true);
            } else if constexpr (std::is_same_v<Widget, QComboBox>) {
                widget = newList(parent, box);
            } else if constexpr (std::is_same_v<Widget, QPlainTextEdit>) {
                widget = new QPlainTextEdit(parent);
                widget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                // A memo in a form of boxes: Tab moves on instead of typing a tab.
                widget->setTabChangesFocus(true);
            } else if constexpr (std::is_same_v<Widget, QPushButton>) {
                widget = ui::newButton(parent, QString(), caption);
            } else {
                // Only tick boxes and radio buttons reach this branch; they take the caption as
                // their own text and are the only boxes the Checked option affects.
                widget = new Widget(caption, parent);
                if (checked)
                    widget->setChecked(true);
            }
            *member = widget;
            return widget;
        },
        box.member);
}

// Boxes get their caption as a label; buttons carry it themselves.
bool isLabelled(const Box &box)
{
    return !std::holds_alternative<QPushButton **>(box.member)
           && !std::holds_alternative<QCheckBox **>(box.member)
           && !std::holds_alternative<QRadioButton **>(box.member);
}

void place(const Area &area, const Place &at, QWidget *widget, QLabel *label)
{
    // A grid puts the label one column left of the box, so a labelled box needs a column of at
    // least 1: a box at column 2 gets its label in column 1.
    if (auto *grid = qobject_cast<QGridLayout *>(area.layout)) {
        if (label)
            grid->addWidget(label, at.row, at.column - 1, Qt::AlignRight);
        // A button keeps its own width at the left of a cell that other rows make wider.
        const Qt::Alignment alignment = qobject_cast<QAbstractButton *>(widget)
                                            ? Qt::Alignment(Qt::AlignLeft)
                                            : Qt::Alignment();
        grid->addWidget(widget, at.row, at.column, 1, at.columnSpan, alignment);
    } else if (auto *row = qobject_cast<QBoxLayout *>(area.layout)) {
        if (label)
            row->addWidget(label);
        row->addWidget(widget);
    }
}

const Area &areaOf(const QVector<Area> &areas, const Place &at, const char *name)
{
    // An index outside the form's areas throws with the box's or note's name instead of indexing
    // past the vector.
    if (at.area < 0 || at.area >= areas.size())
        throw Error(QStringLiteral("form table: %1 has no area").arg(QLatin1String(name)));
    return areas.at(at.area);
}

void fit(QWidget *widget, const char *length)
{
    // The length is split at its first dot: "staff.name" gives table "staff" and column "name".
    const QString tableColumn = QString::fromLatin1(length);
    const int dot = tableColumn.indexOf(QLatin1Char('.'));
    fieldlengths::fitBox(widget, tableColumn.left(dot), tableColumn.mid(dot + 1));
}

} // namespace

void build(QWidget *widget, const Form &form)
{
    for (const Box &box : form.boxes) {
        const bool inSight = box.place.area != outOfSight;
        const Area *area = inSight ? &areaOf(form.areas, box.place, box.name) : nullptr;
        QWidget *made = newBox(inSight ? area->widget : widget, box);
        made->setObjectName(QLatin1String(box.name));
        if (box.options & Box::Shaded)
            made->setStyleSheet(QStringLiteral("background-color: #d4d0c8;"));
        // A box's column says how wide it is; a width of its own would say it twice.
        if (box.width && box.length)
            throw Error(QStringLiteral("form table: %1 takes its width from %2")
                            .arg(QLatin1String(box.name), QLatin1String(box.length)));
        // Sizing comes before the out-of-sight check, so hidden boxes are limited to their
        // column's length too.
        if (box.width)
            ui::fitBox(made, *box.width);
        if (box.length)
            fit(made, box.length);
        if (!inSight) {
            made->hide();
            continue;
        }
        QLabel *label = nullptr;
        // Only captioned boxes that do not show their own caption get a QLabel; its buddy passes
        // the label's shortcut focus on to the box.
        if (box.caption && isLabelled(box)) {
            label = new QLabel(QString::fromUtf8(box.caption), area->widget);
            label->setBuddy(made);
        }
        place(*area, box.place, made, label);
    }

    // A picker sits inside its box, which keeps room beside it for what it holds.
    for (const Picker &picker : form.pickers) {
        // findChild searches the whole widget tree by the object names the box loop has just set;
        // a missing box, or one that is not a line edit, throws naming both.
        auto *box = widget->findChild<QLineEdit *>(QLatin1String(picker.box));
        if (!box)
            throw Error(QStringLiteral("form table: no text box %1 for the picker %2")
                            .arg(QLatin1String(picker.box), QLatin1String(picker.name)));
        *picker.button = new PickerButton(box);
        (*picker.button)->setObjectName(QLatin1String(picker.name));
        if (picker.shown == Picker::Always)
            (*picker.button)->setAlwaysShown(true);
    }

    // The note's text serves as its name in areaOf's error; in a row, notes follow all the boxes.
    for (const Note &note : form.notes) {
        const Area &area = areaOf(form.areas, note.place, note.text);
        auto *label = new QLabel(QString::fromUtf8(note.text), area.widget);
        if (note.color)
            label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(note.color)));
        place(area, note.place, label, nullptr);
    }
}

} // namespace formtable
