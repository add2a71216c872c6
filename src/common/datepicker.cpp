/*
 * Builds the modal date dialog and the two helpers that put it behind a date box. The calendar's
 * own navigation bar is hidden, and four buttons step the selected date by a year or a month.
 * Every change of the selected date, from a button or a click, reaches CalendarChange through
 * selectionChanged, which refreshes the year, month and day labels and turns the calendar to that
 * month. pickDate runs the dialog modally and writes the chosen day into the box; attachDatePicker
 * puts a button in the box that calls pickDate.
 */
#include "common/datepicker.h"

#include "platform/text/conversions.h"
#include "platform/ui/boxwidth.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"
#include "platform/ui/pickerbutton.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TBrDateForm::TBrDateForm(QWidget *owner)
    : QDialog(owner)
    , Calendar(new QCalendarWidget(this))
    , prioryear(ui::newButton(this, QStringLiteral("prioryear"), QStringLiteral("上年&P")))
    , nextyear(ui::newButton(this, QStringLiteral("nextyear"), QStringLiteral("下年&N")))
    , PrevMonthBtn(ui::newButton(this, QStringLiteral("PrevMonthBtn"), QStringLiteral("上月&S")))
    , NextMonthBtn(ui::newButton(this, QStringLiteral("NextMonthBtn"), QStringLiteral("下月&X")))
    , OKBtn(ui::newButton(this, QStringLiteral("OKBtn"), QStringLiteral("确定&Y")))
    , cancelBtn(ui::newButton(this, QStringLiteral("cancelBtn"), QStringLiteral("关闭&C ")))
    , nf(ui::newLabel(this, QStringLiteral("nf")))
    , yf(ui::newLabel(this, QStringLiteral("yf")))
    , rq(ui::newLabel(this, QStringLiteral("rq")))
{
    setObjectName(QStringLiteral("BrDateForm"));
    setWindowTitle(QStringLiteral("选择日期"));
    // No close box: the dialog closes through its buttons, Enter, Esc or a double click.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Calendar->setObjectName(QStringLiteral("Calendar"));
    Calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    Calendar->setFirstDayOfWeek(Qt::Sunday);
    // The year and month buttons and the three labels above take the place of the hidden bar.
    Calendar->setNavigationBarVisible(false);
    Calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    Calendar->setSelectedDate(QDate::currentDate());

    auto *dateLine = new QHBoxLayout;
    dateLine->addStretch();
    dateLine->addWidget(nf);
    dateLine->addWidget(new QLabel(QStringLiteral("年"), this));
    dateLine->addWidget(yf);
    dateLine->addWidget(new QLabel(QStringLiteral("月"), this));
    dateLine->addWidget(rq);
    dateLine->addWidget(new QLabel(QStringLiteral("日"), this));
    dateLine->addStretch();
    auto *moves = new QHBoxLayout;
    moves->addWidget(prioryear);
    moves->addWidget(PrevMonthBtn);
    moves->addWidget(NextMonthBtn);
    moves->addWidget(nextyear);
    auto *closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(OKBtn);
    closing->addWidget(cancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(dateLine);
    layout->addWidget(Calendar);
    layout->addLayout(moves);
    layout->addLayout(closing);

    // OK alone is the default button, so Enter pressed outside the calendar's day grid closes the
    // dialog with OK.
    ui::disableAutoDefaultButtons(this);
    OKBtn->setDefault(true);
    ui::connectGuarded(prioryear, &QPushButton::clicked, this, &TBrDateForm::prioryearClick);
    ui::connectGuarded(nextyear, &QPushButton::clicked, this, &TBrDateForm::nextyearClick);
    ui::connectGuarded(PrevMonthBtn, &QPushButton::clicked, this, &TBrDateForm::PrevMonthBtnClick);
    ui::connectGuarded(NextMonthBtn, &QPushButton::clicked, this, &TBrDateForm::NextMonthBtnClick);
    ui::connectGuarded(OKBtn, &QPushButton::clicked, this, [this] { done(ui::mrOk); });
    ui::connectGuarded(cancelBtn, &QPushButton::clicked, this, &TBrDateForm::cancelBtnClick);
    // The calendar reports a double click on a day (and Enter, which the filter below takes
    // first) as activation.
    ui::connectGuarded(Calendar, &QCalendarWidget::activated, this, &TBrDateForm::CalendarDblClick);
    ui::connectGuarded(
        Calendar, &QCalendarWidget::selectionChanged, this, &TBrDateForm::CalendarChange);
    // The day grid is the calendar's inner QTableView. The filter sees Enter there before the
    // calendar turns it into activation, which would close the dialog at once.
    if (auto *days = Calendar->findChild<QTableView *>())
        days->installEventFilter(this);
    // The date was set before the signals were connected, so no change has reached the labels yet;
    // this call fills them.
    CalendarChange();
}

QDateTime TBrDateForm::SelectedDate() const
{
    return Calendar->selectedDate().startOfDay();
}

// Each step only sets the selected date; the labels and the page follow through selectionChanged.
void TBrDateForm::prioryearClick()
{
    // 29 February becomes 28 February in a year without it.
    Calendar->setSelectedDate(Calendar->selectedDate().addYears(-1));
}

void TBrDateForm::nextyearClick()
{
    Calendar->setSelectedDate(Calendar->selectedDate().addYears(1));
}

// addMonths keeps the day where it exists and otherwise takes the month's last day: one month back
// from 31 March is 29 or 28 February.
void TBrDateForm::PrevMonthBtnClick()
{
    Calendar->setSelectedDate(Calendar->selectedDate().addMonths(-1));
}

void TBrDateForm::NextMonthBtnClick()
{
    Calendar->setSelectedDate(Calendar->selectedDate().addMonths(1));
}

void TBrDateForm::cancelBtnClick()
{
    done(ui::mrCancel);
}

void TBrDateForm::CalendarDblClick()
{
    done(ui::mrOk);
}

// With the navigation bar hidden, setCurrentPage is what brings the chosen day's month on screen
// after a year or month step.
void TBrDateForm::CalendarChange()
{
    const QDate date = Calendar->selectedDate();
    nf->setText(QString::number(date.year()));
    yf->setText(QString::number(date.month()));
    rq->setText(QString::number(date.day()));
    Calendar->setCurrentPage(date.year(), date.month());
}

void TBrDateForm::reject()
{
    done(ui::mrCancel);
}

// Refreshing again on show keeps the labels in step with a date set through the public Calendar
// after construction. The focus on the calendar lets the arrow keys move the day at once.
void TBrDateForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CalendarChange();
    Calendar->setFocus(Qt::OtherFocusReason);
}

// Installed only on the day grid, so only Enter there is taken; every other key and event goes on
// as usual.
bool TBrDateForm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on the calendar moves to "确定"; a second Enter closes with the chosen day.
    if (event->type() == QEvent::KeyPress && ui::isEnterKey(static_cast<QKeyEvent *>(event))) {
        OKBtn->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool pickDate(QLineEdit *box, QWidget *focusAfter)
{
    TBrDateForm form(box->window());
    // On cancel the box keeps its text and the focus stays where it was.
    if (ui::execModal(&form) != ui::mrOk)
        return false;
    box->setText(dateToText(form.SelectedDate().date()));
    if (focusAfter)
        focusAfter->setFocus(Qt::OtherFocusReason);
    return true;
}

PickerButton *attachDatePicker(QLineEdit *box, const QString &buttonName, QWidget *focusAfter)
{
    // The button runs pickDate and ignores whether a day was chosen.
    auto *button = new PickerButton(box, [box, focusAfter] { pickDate(box, focusAfter); });
    button->setObjectName(buttonName);
    // A whole date stays readable beside the button, however the form lays the box out.
    ui::fitBox(box, ui::BoxContent::date());
    return button;
}
