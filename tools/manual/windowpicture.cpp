/*
 * Takes a screen picture of a window, or of a rectangle of it, for the manual, after checking that
 * the rectangle shows every visible control whole and that the picture fits the printed text
 * width. controlsCutOff walks the window's child widgets and keeps only outermost controls. It
 * compares each one's rectangle in window coordinates with the part, then does the same for every
 * menu bar command, naming each miss through nameOf. windowPicture turns any miss into an Error,
 * grabs the pixels, checks their width against widestPicture and encodes them as PNG.
 */
#include "windowpicture.h"

#include "manualdocument.h"
#include "platform/error.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>

namespace manual {

namespace {

// What the clerk reads or works; a group, a frame or an empty child-window area only holds such
// controls.
bool isControl(const QWidget *widget)
{
    // A label counts only when it shows text or a pixmap, so an empty label used for spacing never
    // has to fit.
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return !label->text().isEmpty() || !label->pixmap().isNull();
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget)
           || qobject_cast<const QComboBox *>(widget)
           || qobject_cast<const QAbstractSpinBox *>(widget)
           || qobject_cast<const QTextEdit *>(widget)
           || qobject_cast<const QPlainTextEdit *>(widget)
           || qobject_cast<const QAbstractItemView *>(widget)
           || qobject_cast<const QTabBar *>(widget);
}

// A list's text box, a box's picker button or a grid's header is part of its control.
bool isPartOfControl(const QWidget *widget, const QWidget *window)
{
    // The walk starts at the parent and stops before the window, so the window itself never counts
    // as an enclosing control. A line edit inside a combo box is skipped, because the combo box's
    // own rectangle is already checked.
    for (const QWidget *above = widget->parentWidget(); above && above != window;
         above = above->parentWidget()) {
        if (isControl(above))
            return true;
    }
    return false;
}

// The object names from the window down, and the text the clerk sees on it.
QString nameOf(const QWidget *widget, const QWidget *window)
{
    QStringList names;
    // Names are prepended while walking up, so they read from the window downwards (for example
    // "form.okButton"); levels without an object name are skipped.
    for (const QWidget *at = widget; at && at != window; at = at->parentWidget()) {
        if (!at->objectName().isEmpty())
            names.prepend(at->objectName());
    }
    QString text;
    // The '&' mnemonic marks are removed so the text matches what the clerk sees on the button.
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text().remove(QLatin1Char('&'));
    else if (const auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    // With no named level at all, the class name stands in, so every reported entry still says
    // what kind of control it is.
    const QString name = names.isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                         : names.join(QLatin1Char('.'));
    return text.isEmpty() ? name : QStringLiteral("%1 %2").arg(name, text);
}

} // namespace

QStringList controlsCutOff(QWidget *window, const QRect &part)
{
    // A null rectangle means the whole window, which holds every control, so nothing can be cut
    // off.
    if (part.isNull())
        return {};
    QStringList cut;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(window) || !isControl(widget) || isPartOfControl(widget, window))
            continue;
        // The widget's origin is mapped into window coordinates, so nested widgets are compared
        // with the part in the same coordinates.
        const QRect at(widget->mapTo(window, QPoint(0, 0)), widget->size());
        // contains requires the whole rectangle, so a control that is only partly shown counts as
        // cut off.
        if (!part.contains(at))
            cut << nameOf(widget, window);
    }
    // A menu bar stretches over the whole window; its commands are what must show.
    for (QMenuBar *bar : window->findChildren<QMenuBar *>()) {
        if (!bar->isVisibleTo(window))
            continue;
        for (QAction *command : bar->actions()) {
            // actionGeometry is in the bar's coordinates; shifting it by the bar's offset puts it
            // in the part's coordinates. Commands with an empty rectangle are skipped.
            const QRect at = bar->actionGeometry(command).translated(bar->mapTo(window, QPoint()));
            if (command->isVisible() && !at.isEmpty() && !part.contains(at))
                cut << QStringLiteral("%1 %2").arg(command->objectName(),
                                                   command->text().remove(QLatin1Char('&')));
        }
    }
    return cut;
}

QByteArray windowPicture(const QString &id, QWidget *window, const QRect &part)
{
    const QStringList cut = controlsCutOff(window, part);
    if (!cut.isEmpty())
        throw Error(QStringLiteral("图 %1 截掉了窗口“%2”的控件：%3")
                        .arg(id, window->windowTitle(), cut.join(QStringLiteral("；"))));
    // The part is intersected with the window rectangle, so the grab never reaches outside the
    // window.
    const QPixmap picture = window->grab(part.isNull() ? window->rect() : part & window->rect());
    // widestPicture is 10206 twips × 5 / (15 × 3) = 1134 pixels, so a 1200-pixel grab is refused.
    // The message gives the window's minimumSizeHint width to show whether a narrower layout could
    // fit.
    if (picture.width() > widestPicture)
        throw Error(
            QStringLiteral("图 %1：窗口“%2”宽 %3 像素（最窄 %4 像素），手册最宽能印 %5 像素")
                .arg(id, window->windowTitle())
                .arg(picture.width())
                .arg(window->minimumSizeHint().width())
                .arg(widestPicture));
    // The QBuffer writes straight into png, so the encoded bytes come back without a file.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        throw Error(QStringLiteral("picture %1 not taken").arg(id));
    return png;
}

} // namespace manual
