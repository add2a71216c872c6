#pragma once

#include <optional>

class QFontMetrics;
class QString;
class QWidget;

namespace ui {

// What a text box or grid column is meant to hold: so many characters of one kind, and so how
// wide it must be to show the value whole.
struct BoxContent
{
    enum class Script {
        Chinese,  // names, addresses, remarks: every character as wide as a Chinese one
        Search,   // a part of a name to search for, as wide as Chinese text; never stored
        Code,     // letters and digits: goods numbers, hand-written numbers, operator codes
        Digits,   // telephones
        Number,   // a signed number: `length` digits before the point, `decimals` after it
        Date,     // "yyyy-mm-dd"
        Year,     // four digits
        Plate,    // a plate: its province's character, letters and digits, a closing character
        Document, // a number the program draws: kind, day, operator id and serial
        Items,    // a choice from its own list: its widest item
    };
    Script script = Script::Chinese;
    int length = 0; // characters; a number's digits before its point
    int decimals = 0;

    static constexpr BoxContent chinese(int length) { return {Script::Chinese, length, 0}; }
    static constexpr BoxContent code(int length) { return {Script::Code, length, 0}; }
    static constexpr BoxContent digits(int length) { return {Script::Digits, length, 0}; }
    static constexpr BoxContent number(int digits, int decimals)
    {
        return {Script::Number, digits, decimals};
    }
    static constexpr BoxContent plate(int length) { return {Script::Plate, length, 0}; }
    static constexpr BoxContent date() { return {Script::Date, 10, 0}; }
    static constexpr BoxContent year() { return {Script::Year, 4, 0}; }
    // "CW" with yymmdd, the operator id and a five-digit serial: the longest number drawn.
    static constexpr BoxContent documentNumber() { return {Script::Document, 15, 0}; }
    static constexpr BoxContent items() { return {Script::Items, 0, 0}; }
    static constexpr BoxContent search() { return {Script::Search, 10, 0}; }

    friend bool operator==(const BoxContent &a, const BoxContent &b)
    {
        return a.script == b.script && a.length == b.length && a.decimals == b.decimals;
    }
    friend bool operator!=(const BoxContent &a, const BoxContent &b) { return !(a == b); }
};

// The widest text of the content in the font; empty for Items (a list's own items).
QString contentSample(const QFontMetrics &font, const BoxContent &content);

// The most a text box or a grid column widens for what it holds: a longer value scrolls in its
// box, or is elided in its cell with the whole text in the cell's tooltip.
constexpr BoxContent widestBox = BoxContent::chinese(40);
constexpr BoxContent widestColumn = BoxContent::chinese(20);

// The pixels the content's widest text takes in the font, up to those of `widest`.
int contentWidth(const QFontMetrics &font, const BoxContent &content, const BoxContent &widest);

// Gives the box at least the width to show what it holds (beside its picker button, when it has
// one), up to widestBox, and remembers the content. A combo box also fits its widest item.
void fitBox(QWidget *box, const BoxContent &content);
// Fits a box again to what fitBox was told, e.g. once it has a picker button or new items; a box
// that was never fitted is left alone.
void refitBox(QWidget *box);
// What fitBox was told; nothing for a box that was never fitted.
std::optional<BoxContent> boxContent(const QWidget *box);

} // namespace ui
