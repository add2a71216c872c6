/*
 * Tests the program's UI layer for errors and prompts. guarded() runs a callable, catches what it
 * throws and reports it as a message box, and connectGuarded() wraps slots the same way. Most
 * tests create a FakePrompter first, script its answers with answer(), onDialog() and onFile(),
 * and then check the boxes, texts, default answers and unexpected prompts it recorded. Two tests
 * build the real QMessageBox with makeMessageBox() to check its width and buttons, and which
 * result Enter and Esc give. Another test checks that an exception escaping an event handler is
 * logged and counted by the application instead of ending the program.
 */
#include "platform/error.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "support/fakeprompter.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <memory>

class TestUi : public QObject
{
    Q_OBJECT
private slots:
    void guardedShowsErrors_data();
    void guardedShowsErrors();
    void refusalsShowTheirMessage();
    void connectGuardedRunsTheSlotGuarded();
    void fakeAnswersFromItsScript();
    void fakeFailsOnUnscriptedPrompts();
    void notifyOnlyLogsEscapes();
    void messageBoxesShowTheirCaptionWhole_data();
    void messageBoxesShowTheirCaptionWhole();
    void enterAndEscOnTheRealBox_data();
    void enterAndEscOnTheRealBox();
    void destructiveQuestionsAreMarked();
};

void TestUi::guardedShowsErrors_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text"); // empty: no box at all
    QTest::newRow("silent abort") << 0 << QString();
    QTest::newRow("conversion") << 1 << QStringLiteral("'abc' 不是有效的数值");
    QTest::newRow("database") << 2 << QStringLiteral("no such table: x");
    QTest::newRow("std") << 3 << QStringLiteral("boom");
}

void TestUi::guardedShowsErrors()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    FakePrompter fake;
    // Every kind in the switch throws, so guarded() must report that the callable did not
    // complete; completed is false in every row.
    const bool completed = ui::guarded([&] {
        switch (kind) {
        case 0:
            throw SilentAbort{};
        case 1:
            throw ConversionError(text);
        case 2:
            throw DatabaseError(text);
        // The default case covers kind 3 and any other value, passing the text through toStdString
        // into a std::runtime_error.
        default:
            throw std::runtime_error(text.toStdString());
        }
    });
    QVERIFY(!completed);
    if (text.isEmpty()) {
        QVERIFY(fake.boxes.isEmpty());
        return;
    }
    // For kinds 1 to 3 the tests expect exactly one Critical box with the program's caption, the
    // exception's text unchanged and only an Ok button.
    QCOMPARE(fake.boxes.size(), 1);
    QCOMPARE(fake.boxes[0].caption, QStringLiteral("Quenlor "));
    QCOMPARE(fake.boxes[0].icon, ui::Icon::Critical);
    QCOMPARE(fake.boxes[0].text, text);
    QCOMPARE(fake.boxes[0].buttons, ui::Buttons::Ok);
}

void TestUi::refusalsShowTheirMessage()
{
    FakePrompter fake;
    // refuse and refuseNotice both end the guarded callable, so guarded returns false. They differ
    // only in the caption and icon of their box, as the comparisons below check.
    QVERIFY(!ui::guarded([] { ui::refuse(QStringLiteral("请输入用户编号")); }));
    QVERIFY(!ui::guarded([] { ui::refuseNotice(QStringLiteral("存在相同记录！")); }));
    QCOMPARE(fake.boxes.size(), 2);
    QCOMPARE(fake.boxes[0].caption, QStringLiteral("Quenlor "));
    QCOMPARE(fake.boxes[0].icon, ui::Icon::None);
    QCOMPARE(fake.boxes[1].caption, QStringLiteral("提示"));
    QCOMPARE(fake.boxes[1].icon, ui::Icon::Information);
    QCOMPARE(fake.texts(), QStringList({"请输入用户编号", "存在相同记录！"}));
}

void TestUi::connectGuardedRunsTheSlotGuarded()
{
    FakePrompter fake;
    QPushButton button;
    int runs = 0;
    // The slot throws on every click. connectGuarded must catch that inside the slot, so each
    // click still shows a box and the escape counter stays at its value from before the clicks.
    ui::connectGuarded(&button, &QPushButton::clicked, &button, [&] {
        ++runs;
        throw Error(QStringLiteral("保存失败"));
    });
    const int before = QuenlorApplication::escapedErrors();
    button.click();
    button.click();
    QCOMPARE(runs, 2);
    QCOMPARE(fake.texts(), QStringList({"保存失败", "保存失败"}));
    QCOMPARE(QuenlorApplication::escapedErrors(), before);
}

void TestUi::fakeAnswersFromItsScript()
{
    FakePrompter fake;
    // Scripted answers are consumed in order: the first askYesNo gets mrYes and returns true, and
    // the second gets mrNo and returns false.
    fake.answer(ui::mrYes);
    fake.answer(ui::mrNo);
    QVERIFY(ui::askYesNo(QStringLiteral("是否删除？")));
    QVERIFY(!ui::askYesNo(QStringLiteral("是否删除？")));
    QCOMPARE(fake.boxes[0].caption, QStringLiteral("询问"));
    QCOMPARE(fake.boxes[0].icon, ui::Icon::Question);
    QCOMPARE(fake.boxes[0].buttons, ui::Buttons::YesNo);

    QDialog dialog;
    dialog.setObjectName("probe");
    // The callback answers by inspecting the dialog it receives. Any dialog other than the one
    // named probe gets mrCancel, so the comparison would fail if the wrong dialog reached
    // execModal.
    fake.onDialog([](QDialog *d) {
        return d->objectName() == QLatin1String("probe") ? int(ui::mrOk) : int(ui::mrCancel);
    });
    QCOMPARE(ui::execModal(&dialog), int(ui::mrOk));

    // onFile scripts both the path and the filter index. getSaveFileName must hand index 2 back
    // through its out-parameter, and the request is recorded with save set.
    fake.onFile("/tmp/out.xls", 2);
    int filter = 0;
    QCOMPARE(ui::getSaveFileName(
                 nullptr, "导出", "/tmp", {"a (*.xls)", "b (*.txt)", "c (*.csv)"}, &filter),
             QStringLiteral("/tmp/out.xls"));
    QCOMPARE(filter, 2);
    QVERIFY(fake.fileRequests[0].save);

    // The fake records the path and a result of true for openPath.
    ui::openPath("/tmp");
    QCOMPARE(fake.openedPaths, QStringList{"/tmp"});
    QCOMPARE(fake.openResults, QVector<bool>{true});
    QVERIFY(fake.unexpected.isEmpty());
}

void TestUi::fakeFailsOnUnscriptedPrompts()
{
    FakePrompter fake;
    // With Continue, the function goes on past the expected failure and checks that each
    // unscripted prompt was counted in unexpected, two in all.
    QEXPECT_FAIL("", "an unscripted question fails the test", Continue);
    QVERIFY(!ui::askYesNo(QStringLiteral("确定退出吗？"))); // answered No, the safe answer
    QCOMPARE(fake.unexpected.size(), 1);
    QDialog dialog;
    QEXPECT_FAIL("", "an unscripted dialog fails the test", Continue);
    QCOMPARE(ui::execModal(&dialog), int(ui::mrCancel));
    QCOMPARE(fake.unexpected.size(), 2);
}

// Throws from its event handler, as a handler that forgot guarded() would.
class Thrower : public QObject
{
public:
    // Only QEvent::User throws. Every other event goes on to QObject::event, so the object still
    // handles ordinary events.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw Error(QStringLiteral("escaped"));
        return QObject::event(e);
    }
};

void TestUi::notifyOnlyLogsEscapes()
{
    Thrower thrower;
    const int before = QuenlorApplication::escapedErrors();
    // ignoreMessage makes the test fail if a matching warning is not printed, and keeps that
    // warning out of the output.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("error escaped a handler"));
    QEvent event(QEvent::User);
    // sendEvent passes through the application's notify. The test expects notify to catch the
    // throw and add exactly one to escapedErrors.
    QCoreApplication::sendEvent(&thrower, &event);
    QCOMPARE(QuenlorApplication::escapedErrors(), before + 1);
}

void TestUi::messageBoxesShowTheirCaptionWhole_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("buttons");
    // The rows cover a caption shorter than its text, a two-button box, a caption far longer than
    // its text, and a text of 60 copies of one character.
    QTest::newRow("program's own, short text")
        << QStringLiteral("Quenlor ") << QStringLiteral("好") << int(ui::Buttons::Ok);
    QTest::newRow("question") << QStringLiteral("询问") << QStringLiteral("删除？")
                              << int(ui::Buttons::YesNo);
    QTest::newRow("long caption") << QStringLiteral("车辆维修查询统计(按车牌号和维修厂)")
                                  << QStringLiteral("无") << int(ui::Buttons::Ok);
    QTest::newRow("long text") << QStringLiteral("提示") << QString(60, QChar(0x6C49))
                               << int(ui::Buttons::Ok);
}

void TestUi::messageBoxesShowTheirCaptionWhole()
{
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(int, buttons);
    const ui::MessageBox box{caption, ui::Icon::Information, text, ui::Buttons(buttons)};
    const std::unique_ptr<QMessageBox> dialog = ui::makeMessageBox(box, nullptr);
    dialog->show();
    // Processing events lets the shown box lay itself out, so width() is its real width when it is
    // measured.
    QCoreApplication::processEvents();
    // The desktop's title bar: the caption, often bold, beside the window's icon and its
    // minimise, maximise and close buttons, each about as wide as the bar is high.
    QFont title = QApplication::font("QMdiSubWindowTitleBar");
    title.setBold(true);
    const QFontMetrics metrics(title);
    // The extra room is four squares of 1.5 line heights, one each for the icon and three
    // title-bar buttons. For example, a font 20 px high adds 4*20*3/2 = 120 px to the caption's
    // advance; multiplying before dividing keeps the half.
    const int needed = metrics.horizontalAdvance(caption) + 4 * metrics.height() * 3 / 2;
    QVERIFY2(dialog->width() >= needed,
             qPrintable(
                 QStringLiteral("%1 px wide, caption needs %2").arg(dialog->width()).arg(needed)));
    // The text and the buttons keep what they need too.
    QVERIFY(dialog->width() >= dialog->sizeHint().width() || dialog->width() >= 500);
    QCOMPARE(dialog->windowTitle(), caption);
    QCOMPARE(dialog->text(), text);
    const QList<QAbstractButton *> shown = dialog->buttons();
    // YesNo must show two buttons; every other row uses Ok and shows one.
    QCOMPARE(shown.size(), buttons == int(ui::Buttons::YesNo) ? 2 : 1);
    dialog->close();
}

void TestUi::enterAndEscOnTheRealBox_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<ui::DefaultButton>("defaultButton");
    QTest::addColumn<int>("enter");
    QTest::addColumn<int>("esc");
    const int ok = ui::mrOk, cancel = ui::mrCancel, yes = ui::mrYes, no = ui::mrNo;
    const auto yesFirst = ui::DefaultButton::Yes, noFirst = ui::DefaultButton::No;
    // With only Ok, both keys give mrOk. With DefaultButton::No, Enter gives the same safe answer
    // as Esc, e.g. No for a question that deletes.
    QTest::newRow("message") << int(ui::Buttons::Ok) << yesFirst << ok << ok;
    QTest::newRow("question") << int(ui::Buttons::YesNo) << yesFirst << yes << no;
    QTest::newRow("question that deletes") << int(ui::Buttons::YesNo) << noFirst << no << no;
    QTest::newRow("ok or cancel") << int(ui::Buttons::OkCancel) << yesFirst << ok << cancel;
    QTest::newRow("ok or cancel that overwrites")
        << int(ui::Buttons::OkCancel) << noFirst << cancel << cancel;
    QTest::newRow("yes, no or cancel")
        << int(ui::Buttons::YesNoCancel) << yesFirst << yes << cancel;
    QTest::newRow("yes, no or cancel that deletes")
        << int(ui::Buttons::YesNoCancel) << noFirst << no << cancel;
}

// The box the real prompter shows, answered by a key as the clerk would: the key goes to the
// button that has the focus when the box opens.
static int answerByKey(const ui::MessageBox &box, Qt::Key key)
{
    // Returns -1 if the box is still visible after the key, so a key that fails to close it fails
    // the comparison instead of reading a result it never chose.
    const std::unique_ptr<QMessageBox> dialog = ui::makeMessageBox(box, nullptr);
    dialog->show();
    QCoreApplication::processEvents();
    QWidget *focus = dialog->focusWidget();
    // The key goes to the focused widget, or to the box itself when nothing has focus.
    QTest::keyClick(focus ? focus : dialog.get(), key);
    QCoreApplication::processEvents();
    const bool closed = !dialog->isVisible();
    const int result = ui::messageBoxResult(*dialog);
    dialog->close();
    return closed ? result : -1;
}

void TestUi::enterAndEscOnTheRealBox()
{
    QFETCH(int, buttons);
    QFETCH(ui::DefaultButton, defaultButton);
    QFETCH(int, enter);
    QFETCH(int, esc);
    const ui::MessageBox box{QStringLiteral("询问"),
                             ui::Icon::Question,
                             QStringLiteral("删除？"),
                             ui::Buttons(buttons),
                             defaultButton};
    // defaultResult and escapeResult work out the answers from the description alone. The block
    // then checks that the built box's default and escape buttons carry the same values in their
    // modalResult property, and destroys the box before answerByKey builds fresh ones.
    QCOMPARE(ui::defaultResult(box), enter);
    QCOMPARE(ui::escapeResult(box), esc);
    {
        const std::unique_ptr<QMessageBox> dialog = ui::makeMessageBox(box, nullptr);
        QVERIFY(dialog->defaultButton());
        QCOMPARE(dialog->defaultButton()->property("modalResult").toInt(), enter);
        QVERIFY(dialog->escapeButton());
        QCOMPARE(dialog->escapeButton()->property("modalResult").toInt(), esc);
    }
    // Return and the keypad Enter must both give the default result.
    QCOMPARE(answerByKey(box, Qt::Key_Return), enter);
    QCOMPARE(answerByKey(box, Qt::Key_Enter), enter);
    QCOMPARE(answerByKey(box, Qt::Key_Escape), esc);
}

void TestUi::destructiveQuestionsAreMarked()
{
    FakePrompter fake;
    // Four scripted answers for the four prompts below, in the order they are asked.
    fake.answer(ui::mrYes);
    fake.answer(ui::mrYes);
    fake.answer(ui::mrOk);
    fake.answer(ui::mrYes);
    QVERIFY(ui::askYesNo(QStringLiteral("是否还要继续？")));
    QVERIFY(ui::askYesNoDefaultNo(QStringLiteral("您确定要删除此条记录吗？")));
    ui::messageBox(QStringLiteral("是否覆盖"),
                   QStringLiteral("提示"),
                   ui::Icon::Information,
                   ui::Buttons::OkCancel,
                   ui::DefaultButton::No);
    ui::messageBox(
        QStringLiteral("删除？"), QStringLiteral("提示"), ui::Icon::Question, ui::Buttons::YesNo);
    QCOMPARE(fake.defaultAnswer(0), int(ui::mrYes));
    // askYesNoDefaultNo differs from askYesNo only in its default answer; its caption, icon and
    // buttons are the same as a plain question's.
    QCOMPARE(fake.defaultAnswer(1), int(ui::mrNo));
    QCOMPARE(fake.boxes[1].caption, QStringLiteral("询问"));
    QCOMPARE(fake.boxes[1].icon, ui::Icon::Question);
    QCOMPARE(fake.boxes[1].buttons, ui::Buttons::YesNo);
    // OkCancel with DefaultButton::No defaults to Cancel, while a YesNo box given no default
    // button defaults to Yes.
    QCOMPARE(fake.defaultAnswer(2), int(ui::mrCancel));
    QCOMPARE(fake.defaultAnswer(3), int(ui::mrYes));
    QVERIFY(fake.unexpected.isEmpty());
}

int main(int argc, char *argv[])
{
    // The application object exists before any test runs, so the escape counter and the
    // QApplication font lookups have an application to use.
    QuenlorApplication application(argc, argv);
    TestUi test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui.moc"
