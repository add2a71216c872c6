#pragma once

#include <QDialog>

class DataGrid;
class QComboBox;
class QLineEdit;
class QPushButton;

// The grid's find dialog: a text, the column to search (or all shown columns) and "查找下一个".
// It stays open beside the grid (not modal) until closed.
class GridFindDialog : public QDialog
{
    Q_OBJECT
public:
    explicit GridFindDialog(DataGrid *grid);

    QLineEdit *textBox() const { return m_text; }
    QComboBox *scopeBox() const { return m_scope; }
    QPushButton *nextButton() const { return m_next; }

    // Refills the column list from the grid's shown columns.
    void refreshColumns();
    void findNext();

private:
    DataGrid *m_grid;
    QLineEdit *m_text;
    QComboBox *m_scope;
    QPushButton *m_next;
};
