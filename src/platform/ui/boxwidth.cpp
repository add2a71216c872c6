/*
 * Turns a BoxContent into a sample of its widest text in the box's font, then sizes line edits and
 * combo boxes from that sample's pixel width. fitBox stores the content on the widget as a
 * three-item property and calls refitBox. refitBox reads the property back through boxContent and
 * caps the text width at widestBox. It then hands that width to lineEditWidth or comboBoxWidth,
 * which add the frame, the padding and any picker button. refitBox can run again whenever the
 * font, the items or the picker button change, and it does nothing for a widget that fitBox never
 * saw.
 */
#include "platform/ui/boxwidth.h"

#include "platform/ui/pickerbutton.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

namespace ui {

namespace {

// A code as wide as the font makes codes of that length: its two widest upper-case letters with
// its widest digit after each ("W0M0W0M0…" in most fonts), as goods numbers and hand-written
// numbers mix letters and digits.
QString codeSample(const QFontMetrics &font, int length)
{
    // Keeps the candidate with the largest advance, skipping `except`. On a tie the earlier
    // character stays. A null `except` skips nothing, since the candidates hold no null.
    const auto widest = [&font](const QString &candidates, QChar except) {
        QChar found;
        for (const QChar character : candidates) {
            if (character != except
                && (found.isNull()
                    || font.horizontalAdvance(character) > font.horizontalAdvance(found)))
                found = character;
        }
        return found;
    };
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const QChar first = widest(letters, QChar());
    const QChar digit = widest(QStringLiteral("0123456789"), QChar());
    // The cycle is four characters long, so length 6 gives letter, digit, second letter, digit,
    // letter, digit. The second search excludes the first letter, so a font with equally wide
    // letters still yields two different letters, "A" and "B".
    const QString cycle = QString(first) + digit + widest(letters, first) + digit;
    QString text;
    for (int i = 0; i < length; ++i)
        text += cycle.at(i % cycle.size());
    return text;
}

} // namespace

QString contentSample(const QFontMetrics &font, const BoxContent &content)
{
    using Script = BoxContent::Script;
    // Chinese and Search break out of the switch and get the run of Chinese characters at the end;
    // every other script returns its own sample here.
    switch (content.script) {
    case Script::Chinese:
    case Script::Search:
        break;
    case Script::Code:
        return codeSample(font, content.length);
    case Script::Digits:
        return QString(content.length, QLatin1Char('0'));
    case Script::Number:
        // A minus sign and `length` nines, then a point and `decimals` nines only when decimals is
        // above zero. number(5, 2) gives "-99999.99", nine characters.
        return QLatin1Char('-') + QString(content.length, QLatin1Char('9'))
               + (content.decimals > 0
                      ? QLatin1Char('.') + QString(content.decimals, QLatin1Char('9'))
                      : QString());
    case Script::Date:
        return QStringLiteral("0000-00-00");
    case Script::Year:
        return QStringLiteral("0000");
    case Script::Plate:
        // Below three characters there is no room for the two framing Chinese characters, so the
        // sample is plain code. plate(7) gives a Chinese character, five code characters and
        // another Chinese character.
        return content.length < 3 ? codeSample(font, content.length)
                                  : QStringLiteral("京") + codeSample(font, content.length - 2)
                                        + QStringLiteral("挂");
    case Script::Document:
        // Two letters followed by zeros: documentNumber's length of 15 gives "CW" and thirteen
        // zeros.
        return QStringLiteral("CW") + QString(content.length - 2, QLatin1Char('0'));
    case Script::Items:
        // An empty sample measures zero, so an Items combo box is sized only by its own entries in
        // refitBox.
        return QString();
    }
    return QString(content.length, QChar(0x6C49)); // 汉: as wide as any Chinese character
}

int contentWidth(const QFontMetrics &font, const BoxContent &content, const BoxContent &widest)
{
    // Both samples are measured in the same font, so the cap follows the font. chinese(60) against
    // widestColumn returns the width of twenty Chinese characters.
    return qMin(font.horizontalAdvance(contentSample(font, content)),
                font.horizontalAdvance(contentSample(font, widest)));
}

namespace {

// Dynamic property holding the list of script, length and decimals that fitBox stores and
// boxContent reads.
const char contentProperty[] = "quenlorBoxContent";

// A line edit keeps two pixels beside its text, and a few more for the cursor.
constexpr int textPadding = 6;

int lineEditWidth(const QLineEdit *edit, int textWidth)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth
        = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    // The frame width counts once per side; a frameless edit gets only the text and the padding.
    int width = textWidth + textPadding + 2 * option.lineWidth;
    // Only a direct child picker counts. It adds the same text-plus-eight-pixels width that
    // PickerButton::place uses, with the edit's hinted height as the floor.
    if (const auto *picker = edit->findChild<PickerButton *>(QString(), Qt::FindDirectChildrenOnly))
        width += qMax(picker->fontMetrics().horizontalAdvance(picker->text()) + 8,
                      edit->sizeHint().height());
    return width;
}

int comboBoxWidth(const QComboBox *combo, int textWidth)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    // The style adds the arrow, frame and margins around this contents size, so the result is the
    // combo's whole width.
    const QSize contents(textWidth + textPadding, combo->fontMetrics().height());
    return combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, combo).width();
}

} // namespace

void fitBox(QWidget *box, const BoxContent &content)
{
    // The enum is stored as an int so the list survives in a QVariant; boxContent casts it back.
    box->setProperty(contentProperty,
                     QVariantList{int(content.script), content.length, content.decimals});
    refitBox(box);
}

void refitBox(QWidget *box)
{
    const std::optional<BoxContent> content = boxContent(box);
    if (!content)
        return;
    const QFontMetrics font = box->fontMetrics();
    const int widest = font.horizontalAdvance(contentSample(font, widestBox));
    int textWidth = qMin(font.horizontalAdvance(contentSample(font, *content)), widest);
    int width = 0;
    if (auto *combo = qobject_cast<QComboBox *>(box)) {
        // Item texts may widen the box past the content sample, but the total is capped at
        // widestBox again on the next line. A line edit's width was already capped above.
        for (int i = 0; i < combo->count(); ++i)
            textWidth = qMax(textWidth, font.horizontalAdvance(combo->itemText(i)));
        width = comboBoxWidth(combo, qMin(textWidth, widest));
    } else if (auto *edit = qobject_cast<QLineEdit *>(box)) {
        width = lineEditWidth(edit, textWidth);
    }
    // The last word on what the box holds counts (a filter box that turns out to hold a date).
    box->setMinimumWidth(width);
}

std::optional<BoxContent> boxContent(const QWidget *box)
{
    const QVariantList content = box->property(contentProperty).toList();
    // An unset property gives an empty list, so anything but three items means the box was never
    // fitted.
    if (content.size() != 3)
        return std::nullopt;
    return BoxContent{
        BoxContent::Script(content.at(0).toInt()), content.at(1).toInt(), content.at(2).toInt()};
}

} // namespace ui
