#pragma once

#include <initializer_list>
#include <optional>

class QString;
class QWidget;

namespace ui {

// What a text box or combo box is meant to hold, and so how wide it must at least be.
enum class BoxContent {
    Name,      // a name or free text: 15 Chinese characters
    Search,    // a part of a name to search for: 10 Chinese characters
    Items,     // a choice from its own list: its widest item
    Date,      // "yyyy-mm-dd"
    Year,      // four digits
    Amount,    // -999999.99
    Plate,     // a plate number with its letters
    Telephone, // 20 digits: a number with area code and extension
    Code,      // a document number
};

// The widest text a box or column of the kind holds; empty for Items (a list's own items).
QString contentSample(BoxContent content);

// Gives the box at least the width to show the whole of what it holds (beside its picker
// button, when it has one), and remembers the kind. A combo box also fits its widest item.
void fitBox(QWidget *box, BoxContent content);
void fitBoxes(std::initializer_list<QWidget *> boxes, BoxContent content);
// Fits a box again to what fitBox was told, e.g. once it has a picker button; a box that was
// never fitted is left alone.
void refitBox(QWidget *box);
// What fitBox was told; nothing for a box that was never fitted.
std::optional<BoxContent> boxContent(const QWidget *box);

} // namespace ui
