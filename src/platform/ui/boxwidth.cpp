#include "platform/ui/boxwidth.h"

#include "platform/ui/pickerbutton.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

namespace ui {

QString contentSample(BoxContent content)
{
    switch (content) {
    case BoxContent::Date:
        return QStringLiteral("0000-00-00");
    case BoxContent::Year:
        return QStringLiteral("0000");
    case BoxContent::Amount:
        return QStringLiteral("-999999.99");
    case BoxContent::Plate:
        return QStringLiteral("京AD12345挂");
    case BoxContent::Telephone:
        return QString(20, QLatin1Char('0'));
    case BoxContent::Code:
        return QStringLiteral("TY0000000000000");
    case BoxContent::Search:
        return QString(10, QChar(0x6C49));
    case BoxContent::Items:
        return QString();
    case BoxContent::Name:
        break;
    }
    return QString(15, QChar(0x6C49)); // 汉: as wide as any Chinese character
}

namespace {

const char contentProperty[] = "quenlorBoxContent";

// A line edit keeps two pixels beside its text, and a few more for the cursor.
constexpr int textPadding = 6;

int lineEditWidth(const QLineEdit *edit, int textWidth)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth
        = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    int width = textWidth + textPadding + 2 * option.lineWidth;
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
    const QSize contents(textWidth + textPadding, combo->fontMetrics().height());
    return combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, combo).width();
}

} // namespace

void fitBox(QWidget *box, BoxContent content)
{
    box->setProperty(contentProperty, int(content));
    refitBox(box);
}

void fitBoxes(std::initializer_list<QWidget *> boxes, BoxContent content)
{
    for (QWidget *box : boxes)
        fitBox(box, content);
}

void refitBox(QWidget *box)
{
    const std::optional<BoxContent> content = boxContent(box);
    if (!content)
        return;
    int textWidth = box->fontMetrics().horizontalAdvance(contentSample(*content));
    int width = 0;
    if (auto *combo = qobject_cast<QComboBox *>(box)) {
        for (int i = 0; i < combo->count(); ++i)
            textWidth = qMax(textWidth, box->fontMetrics().horizontalAdvance(combo->itemText(i)));
        width = comboBoxWidth(combo, textWidth);
    } else if (auto *edit = qobject_cast<QLineEdit *>(box)) {
        width = lineEditWidth(edit, textWidth);
    }
    // The last word on what the box holds counts (a filter box that turns out to hold a date).
    box->setMinimumWidth(width);
}

std::optional<BoxContent> boxContent(const QWidget *box)
{
    const QVariant content = box->property(contentProperty);
    if (!content.isValid())
        return std::nullopt;
    return BoxContent(content.toInt());
}

} // namespace ui
