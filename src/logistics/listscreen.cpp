/*
 * Builds the filter groups of the list screens: a vertical layout holds a row of captioned boxes
 * above a row of buttons, and each box is added after a label that is its buddy. The station
 * filter is filled from x_bzfsb, ordered by bzfs, after the "所有" item, and is locked to the
 * operator's own station unless that station is "所有".
 */
#include "logistics/listscreen.h"

#include "data/dbhouse.h"
#include "frame/session.h"
#include "platform/sql/likepattern.h"
#include "platform/ui/boxwidth.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace listscreen {

const QString allStations = QStringLiteral("所有");

QString containsPattern(const QString &text)
{
    return likepattern::contains(text);
}

namespace {

template<typename Box>
Box *addLabelled(QWidget *group, QHBoxLayout *row, const QString &caption, Box *box)
{
    auto *label = new QLabel(caption, group);
    // A mnemonic in the caption then moves focus to the box.
    label->setBuddy(box);
    row->addWidget(label);
    row->addWidget(box);
    return box;
}

} // namespace

FilterRows addFilterRows(QWidget *group)
{
    auto *rows = new QVBoxLayout(group);
    // The rows are made without a parent; addLayout below gives them one, boxes first so they sit
    // above the buttons.
    FilterRows filterRows{new QHBoxLayout, new QHBoxLayout};
    rows->addLayout(filterRows.boxes);
    rows->addLayout(filterRows.buttons);
    return filterRows;
}

QLineEdit *
addFilterBox(QWidget *group, QHBoxLayout *row, const QString &caption, const QString &name)
{
    auto *edit = new QLineEdit(group);
    edit->setObjectName(name);
    ui::fitBox(edit, ui::BoxContent::Search);
    return addLabelled(group, row, caption, edit);
}

QComboBox *addStationBox(QWidget *group, QHBoxLayout *row, const QString &name)
{
    auto *box = new QComboBox(group);
    box->setObjectName(name);
    box->setEditable(false);
    box->setMinimumContentsLength(8);
    return addLabelled(group, row, QStringLiteral("所在发货站点名称"), box);
}

QPushButton *newButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

void fillStationFilter(QComboBox *box)
{
    Query *q = dbhouse->qcx;
    // qcx is a shared query, so any earlier statement is closed first, and it is closed again
    // after reading.
    q->close();
    q->setSql(QStringLiteral("select * from x_bzfsb order by bzfs "));
    q->open();
    box->clear();
    box->addItem(allStations);
    for (q->first(); !q->eof(); q->next())
        box->addItem(q->text(QStringLiteral("bzfs")));
    q->close();
    if (CurrentOperatorStation != allStations) {
        // MatchFixedString compares whole texts, case-insensitively; a miss gives -1, leaving
        // nothing chosen.
        box->setCurrentIndex(box->findText(CurrentOperatorStation, Qt::MatchFixedString));
        box->setEnabled(false);
    } else {
        // Index 0 is the "所有" item added first.
        box->setCurrentIndex(0);
        box->setEnabled(true);
    }
}

bool filtersOnStation(const QComboBox *box)
{
    return box->currentText() != allStations;
}

} // namespace listscreen
