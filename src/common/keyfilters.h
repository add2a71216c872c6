#pragma once

#include <QChar>

class QLineEdit;

// Key filters for numeric boxes: each returns the key to keep or QChar() to drop it. They look
// at the key alone, so a box may still get several points or signs; its text is converted where
// it is used.

// Digits, "." and backspace.
QChar FilterDecimalKey(QChar key);
// Digits, ".", "-", backspace and escape.
QChar FilterSignedDecimalKey(QChar key);

// Installs the filter on a box.
void applyDecimalFilter(QLineEdit *box);
void applySignedDecimalFilter(QLineEdit *box);
