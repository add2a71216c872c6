#pragma once

#include "platform/ui/boxwidth.h"

#include <QStringList>
#include <QVector>
#include <optional>
#include <variant>

class PickerButton;
class QCheckBox;
class QComboBox;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// An editor's form as a table of its boxes, the way a list screen is a description: each row
// says what a box is, where it goes, how wide it is, how long its text may be and what it starts
// with, and one builder makes them all. What the editor does with its boxes (signals, keys,
// checks, its grid) stays in the editor.
namespace formtable {

// A part of the form the editor lays out itself: a grid, a row, or a widget without a layout (a
// group of radio buttons). The boxes of an area are children of its widget.
struct Area
{
    QWidget *widget;
    QLayout *layout = nullptr;
};

// Where a box goes: an area of the form, and in a grid its cell (a button keeps its own width at
// the cell's left); a row takes its boxes in the order of the table. Boxes out of sight are
// children of the form itself and stay hidden: only the editor's code fills and reads them.
constexpr int outOfSight = -1;
struct Place
{
    int area;
    int row = 0;
    int column = 0;
    int columnSpan = 1;
};

// The editor's member that takes the box; its type says what is made.
using Member = std::variant<QLineEdit **,
                            QComboBox **,
                            QPlainTextEdit **,
                            QPushButton **,
                            QCheckBox **,
                            QRadioButton **>;

struct Box
{
    enum Option {
        ReadOnly = 1,
        Shaded = 2,   // the grey background of a box nobody types in
        Editable = 4, // a list that also takes typed text (and offers its items as they match)
        FreeText = 8, // a list that takes any typed text, without completion or adding it
        Checked = 16, // a radio button or tick box that starts checked
    };

    Member member;
    const char *name; // the object name tests and key handling find it by
    // A box's label, in a grid right-aligned in the cell before it, in a row just before it; the
    // text of a button. None: no label.
    const char *caption;
    Place place;
    // How wide a box is that names no column.
    std::optional<ui::BoxContent> width = {};
    // "table.column" whose length limits what the box holds and makes it as wide as that.
    const char *length = nullptr;
    int options = 0;
    int dropDownRows = 0; // the items a list shows at once; 0: as many as usual
    // A list's items: an editable list starts with its text empty, any other on its first item.
    QStringList items = {};
};

// The ">>>" button inside a text box that opens its lookup or the date picker.
struct Picker
{
    enum Shown { WhileInBox, Always };
    PickerButton **button;
    const char *name;
    const char *box;
    Shown shown = WhileInBox;
};

// A text the form shows beside its boxes, with a colour of its own when one is given.
struct Note
{
    const char *text;
    Place place;
    const char *color = nullptr;
};

// The whole form: the areas the editor made, then what goes into them.
struct Form
{
    QVector<Area> areas;
    QVector<Box> boxes; // in the order Tab walks them
    QVector<Picker> pickers = {};
    QVector<Note> notes = {};
};

// Makes the boxes in the order of the table, which is the order Tab walks them (a picker comes
// right after its box), then the pickers and the notes. Boxes and notes in a grid or a row are
// added to its layout; the widgets go into the editor's members.
void build(QWidget *widget, const Form &form);

} // namespace formtable
