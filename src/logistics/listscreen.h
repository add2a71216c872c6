#pragma once

#include <QString>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// What the logistics-bill list and the line query share: their filter rows, the station filter
// and the connection probe before their statements.
namespace listscreen {

// The station of an operator who may see every station, and the filter item that means "all".
extern const QString allStations;

// '%' + text + '%': a contains match for LIKE, the text taken literally.
QString containsPattern(const QString &text);

// The two rows of a filter group: the boxes above, the buttons below.
struct FilterRows
{
    QHBoxLayout *boxes;
    QHBoxLayout *buttons;
};
FilterRows addFilterRows(QWidget *group);

// A caption and its box at the end of a filter row.
QLineEdit *
addFilterBox(QWidget *group, QHBoxLayout *row, const QString &caption, const QString &name);
QComboBox *addStationBox(QWidget *group, QHBoxLayout *row, const QString &name);
QPushButton *newButton(QWidget *parent, const QString &name, const QString &caption);

// Fills a station filter box: "所有", then every dispatch station. An operator of one station
// finds that station chosen and the box locked (a station that no longer exists leaves it
// empty); an operator of "所有" may choose any.
void fillStationFilter(QComboBox *box);
// True when the box names one station to filter on (its text then is the station).
bool filtersOnStation(const QComboBox *box);

} // namespace listscreen
