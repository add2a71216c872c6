#include "platform/error.h"
#include "platform/ui/keys.h"
#include "platform/ui/pickerbutton.h"
#include "support/fakeprompter.h"

#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Digits pass, a comma becomes a point, everything else is dropped; remembers what it saw.
struct DigitFilter
{
    QString *seen;
    QChar operator()(QChar key) const
    {
        seen->append(key);
        if (key == QLatin1Char(','))
            return QLatin1Char('.');
        return key.isDigit() && key.unicode() < 0x80 ? key : QChar();
    }
};

// A form shown and active, so focus changes happen as they do for the operator.
class Form : public QWidget
{
public:
    Form()
    {
        new QVBoxLayout(this);
        resize(300, 300);
    }
    template<typename W>
    W *add(W *widget)
    {
        widget->setParent(this);
        layout()->addWidget(widget);
        return widget;
    }
    void activate()
    {
        show();
        QApplication::setActiveWindow(this);
        QVERIFY(QTest::qWaitForWindowActive(this));
    }
};

void commit(QWidget *target, const QString &text, const QString &preedit = QString())
{
    QInputMethodEvent event(preedit, {});
    event.setCommitString(text);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

class TestKeys : public QObject
{
    Q_OBJECT
private slots:
    void keyFilterOnTypedKeys_data();
    void keyFilterOnTypedKeys();
    void keyFilterLeavesEditingKeys();
    void keyFilterOnInputMethodCommits();
    void enterMovesAndActions();
    void enterAsTab();
    void buttonsAreNotAutoDefault();
    void pickerButtonFollowsFocus();
    void pickerButtonRunsGuarded();
};

void TestKeys::keyFilterOnTypedKeys_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("letters dropped") << "12a3b"
                                     << "123";
    QTest::newRow("replaced") << "1,5"
                              << "1.5";
    QTest::newRow("all dropped") << "-x "
                                 << "";
}

void TestKeys::keyFilterOnTypedKeys()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QLineEdit edit;
    QString seen;
    ui::installKeyFilter(&edit, DigitFilter{&seen});
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.text(), expected);
    QCOMPARE(seen, typed);
}

void TestKeys::keyFilterLeavesEditingKeys()
{
    QLineEdit edit;
    QString seen;
    ui::installKeyFilter(&edit, DigitFilter{&seen});
    QTest::keyClicks(&edit, "123");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QStringLiteral("12"));
    QTest::keyClick(&edit, Qt::Key_Left);
    QTest::keyClicks(&edit, "9");
    QCOMPARE(edit.text(), QStringLiteral("192"));
    // Shortcuts pass: select all, then the typed digit replaces the selection.
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&edit, "7");
    QCOMPARE(edit.text(), QStringLiteral("7"));
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_Escape);
    QTest::keyClick(&edit, Qt::Key_Delete);
    // Only typed characters reached the filter.
    QCOMPARE(seen, QStringLiteral("12397"));
}

void TestKeys::keyFilterOnInputMethodCommits()
{
    QLineEdit edit;
    QString seen;
    ui::installKeyFilter(&edit, DigitFilter{&seen});
    commit(&edit, QStringLiteral("12中3"));
    QCOMPARE(edit.text(), QStringLiteral("123"));
    commit(&edit, QStringLiteral("中文"));
    QCOMPARE(edit.text(), QStringLiteral("123"));
    // A composition in progress is shown as it is; its commit is filtered.
    commit(&edit, QString(), QStringLiteral("zhong"));
    QCOMPARE(edit.text(), QStringLiteral("123"));
    commit(&edit, QStringLiteral("4,"));
    QCOMPARE(edit.text(), QStringLiteral("1234."));
}

void TestKeys::enterMovesAndActions()
{
    FakePrompter fake;
    Form form;
    auto *a = form.add(new QLineEdit);
    auto *b = form.add(new QLineEdit);
    auto *c = form.add(new QLineEdit);
    auto *d = form.add(new QLineEdit);
    form.activate();
    int runs = 0;
    ui::installEnterMoves({{a, c}, {c, a}});
    ui::onEnter(b, [&] { ++runs; });
    ui::onEnter(d, [] { throw Error(QStringLiteral("无法查询")); });

    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    QVERIFY(c->hasFocus());
    QTest::keyClick(c, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(a->hasFocus());
    // Shift+Enter is no plain Enter.
    QTest::keyClick(a, Qt::Key_Return, Qt::ShiftModifier);
    QVERIFY(a->hasFocus());

    b->setFocus();
    QTest::keyClick(b, Qt::Key_Return);
    QCOMPARE(runs, 1);
    QVERIFY(b->hasFocus());

    // An error of the action is shown and goes no further.
    d->setFocus();
    QTest::keyClick(d, Qt::Key_Return);
    QCOMPARE(fake.texts(), QStringList({"无法查询"}));
}

void TestKeys::enterAsTab()
{
    Form form;
    auto *a = form.add(new QLineEdit);
    auto *hidden = form.add(new QLineEdit);
    auto *disabled = form.add(new QLineEdit);
    auto *b = form.add(new QLineEdit);
    auto *memo = form.add(new QPlainTextEdit);
    auto *special = form.add(new QLineEdit);
    form.activate();
    hidden->hide();
    disabled->setEnabled(false);
    ui::installEnterAsTab(&form);
    int runs = 0;
    ui::onEnter(special, [&] { ++runs; });

    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    QVERIFY(b->hasFocus());
    QTest::keyClick(b, Qt::Key_Return);
    QVERIFY(memo->hasFocus());
    // A multi-line box keeps its Enter.
    QTest::keyClick(memo, Qt::Key_Return);
    QVERIFY(memo->hasFocus());
    QCOMPARE(memo->toPlainText(), QStringLiteral("\n"));
    // A box's own Enter handler comes first.
    special->setFocus();
    QTest::keyClick(special, Qt::Key_Return);
    QCOMPARE(runs, 1);
    QVERIFY(special->hasFocus());
}

void TestKeys::buttonsAreNotAutoDefault()
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *edit = new QLineEdit(&dialog);
    auto *first = new QPushButton("保存", &dialog);
    auto *second = new QPushButton("返回", &dialog);
    layout->addWidget(edit);
    layout->addWidget(first);
    layout->addWidget(second);
    int firstClicks = 0;
    int secondClicks = 0;
    QObject::connect(first, &QPushButton::clicked, [&] { ++firstClicks; });
    QObject::connect(second, &QPushButton::clicked, [&] { ++secondClicks; });
    ui::disableAutoDefaultButtons(&dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QVERIFY(!first->autoDefault() && !second->autoDefault());

    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(firstClicks + secondClicks, 0);
    QVERIFY(dialog.isVisible());
    // Enter on a focused button presses that button.
    second->setFocus();
    QTest::keyClick(second, Qt::Key_Return);
    QCOMPARE(secondClicks, 1);
    QCOMPARE(firstClicks, 0);
    // Applying it twice does not press twice.
    ui::disableAutoDefaultButtons(&dialog);
    QTest::keyClick(second, Qt::Key_Return);
    QCOMPARE(secondClicks, 2);
    // A button the screen made the default keeps Enter in the boxes.
    first->setDefault(true);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(firstClicks, 1);
}

void TestKeys::pickerButtonFollowsFocus()
{
    Form form;
    auto *box = form.add(new QLineEdit);
    auto *other = form.add(new QLineEdit);
    auto *dateBox = form.add(new QLineEdit);
    int runs = 0;
    auto *picker = new PickerButton(box, [&] { ++runs; });
    auto *always = new PickerButton(dateBox);
    always->setAlwaysShown(true);
    QVERIFY(!picker->isVisibleTo(&form));
    QVERIFY(always->isVisibleTo(&form));
    form.activate();
    other->setFocus();
    QVERIFY(!picker->isVisible());
    QVERIFY(always->isVisible());

    box->setFocus();
    QVERIFY(picker->isVisible());
    QCOMPARE(picker->text(), QStringLiteral(">>>"));
    // Inside the right end of its box; typed text stays clear of it.
    QVERIFY(picker->geometry().right() < box->width());
    QVERIFY(picker->geometry().left() > box->width() / 2);
    QCOMPARE(box->textMargins().right(), picker->width());

    // Moving onto the button keeps it; leaving for anything else hides it.
    QTest::keyClick(box, Qt::Key_Tab);
    QVERIFY(picker->hasFocus());
    QVERIFY(picker->isVisible());
    other->setFocus();
    QVERIFY(!picker->isVisible());
    QCOMPARE(box->textMargins().right(), 0);
    box->setFocus();
    other->setFocus();
    QVERIFY(!picker->isVisible());
    QVERIFY(always->isVisible());

    // Another window taking over for a while is no leaving.
    box->setFocus();
    QWidget elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    QVERIFY(picker->isVisibleTo(&form));
    elsewhere.close();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));

    // A click runs the action; the focus comes back to the box, which keeps its button.
    QTest::mouseClick(picker, Qt::LeftButton);
    QCOMPARE(runs, 1);
    QVERIFY(box->hasFocus());
    QVERIFY(picker->isVisible());
    // Enter on the focused button runs it too.
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Return);
    QCOMPARE(runs, 2);
    // An action that moves the focus on leaves the button hidden.
    picker->setAction([&] { other->setFocus(); });
    picker->click();
    QVERIFY(other->hasFocus());
    QVERIFY(!picker->isVisible());
}

void TestKeys::pickerButtonRunsGuarded()
{
    FakePrompter fake;
    Form form;
    auto *box = form.add(new QLineEdit);
    auto *picker = new PickerButton(box, [] { throw Error(QStringLiteral("连接失败")); });
    form.activate();
    box->setFocus();
    picker->click();
    QCOMPARE(fake.texts(), QStringList({"连接失败"}));
    picker->setAction([] { throw SilentAbort{}; });
    picker->click();
    QCOMPARE(fake.boxes.size(), 1);
    QVERIFY(box->hasFocus());
}

QTEST_MAIN(TestKeys)
#include "tst_keys.moc"
