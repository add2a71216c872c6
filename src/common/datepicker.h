#pragma once

#include <QDateTime>
#include <QDialog>

class PickerButton;
class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;

// The modal dialog "选择日期" in which the operator picks a day for a date box. It opens on
// today; OK (button, Enter on it, or a double click on a day) closes with 1, "关闭" or Esc with 2.
class TBrDateForm : public QDialog
{
    Q_OBJECT
public:
    explicit TBrDateForm(QWidget *owner = nullptr);

    // The calendar's day at midnight.
    QDateTime SelectedDate() const;

    QCalendarWidget *Calendar;
    QPushButton *prioryear;
    QPushButton *nextyear;
    QPushButton *PrevMonthBtn;
    QPushButton *NextMonthBtn;
    QPushButton *OKBtn;
    QPushButton *cancelBtn;
    QLabel *nf;
    QLabel *yf;
    QLabel *rq;

    void prioryearClick();
    void nextyearClick();
    void PrevMonthBtnClick();
    void NextMonthBtnClick();
    void cancelBtnClick();
    void CalendarDblClick();
    void CalendarChange();

    // Esc: the dialog's cancel button.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Runs the date picker for a date box: on OK the chosen day goes into the box as "yyyy-mm-dd"
// and the focus moves to focusAfter when one is given. True when a day was chosen.
bool pickDate(QLineEdit *box, QWidget *focusAfter = nullptr);

// A ">>>" picker button (named as the screen names it) inside the date box that runs pickDate.
PickerButton *
attachDatePicker(QLineEdit *box, const QString &buttonName, QWidget *focusAfter = nullptr);
