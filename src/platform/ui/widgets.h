#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

namespace ui {

// Screens build their boxes and buttons by hand; tests and key handling find them by object
// name, so every one is created named.

inline QLineEdit *newEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

inline QPushButton *newButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

inline QLabel *newLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

// A label and its box in the pair of grid cells `pair` counts from the left (the label in cell
// 2 * pair, right-aligned); the label's mnemonic goes to the box.
inline void placeBox(QGridLayout *grid, int row, int pair, const QString &label, QWidget *box)
{
    auto *caption = new QLabel(label);
    caption->setBuddy(box);
    grid->addWidget(caption, row, pair * 2, Qt::AlignRight);
    grid->addWidget(box, row, pair * 2 + 1);
}

} // namespace ui
