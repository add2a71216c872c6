/*
 * Decides which typed keys reach numeric boxes. Each filter returns the key unchanged, or a null
 * QChar to drop it. The apply helpers hand one of these filters to ui::installKeyFilter for a
 * single QLineEdit.
 */
#include "common/keyfilters.h"

#include "platform/ui/keys.h"

#include <QLineEdit>

namespace {

constexpr char16_t backspace = 8;
constexpr char16_t escape = 27;

bool isDecimalCharacter(QChar key)
{
    return (key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QLatin1Char('.');
}

} // namespace

QChar FilterDecimalKey(QChar key)
{
    if (isDecimalCharacter(key) || key == QChar(backspace))
        return key;
    return QChar();
}

QChar FilterSignedDecimalKey(QChar key)
{
    // Escape passes only in the signed filter; the unsigned one drops it.
    if (isDecimalCharacter(key) || key == QLatin1Char('-') || key == QChar(backspace)
        || key == QChar(escape))
        return key;
    return QChar();
}

void applyDecimalFilter(QLineEdit *box)
{
    ui::installKeyFilter(box, FilterDecimalKey);
}

void applySignedDecimalFilter(QLineEdit *box)
{
    ui::installKeyFilter(box, FilterSignedDecimalKey);
}
