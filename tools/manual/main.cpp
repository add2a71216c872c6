// Writes the operating manual: reads its text source, takes the pictures it asks for from the
// real screens (offscreen, on a throw-away embedded database with a little sample data), and
// writes the RTF document that the program opens on F1.
//
//   quenlor-manual SOURCE.txt REPORT-FOLDER OUTPUT.doc

#include "app/screens.h"
#include "data/dbhouse.h"
#include "data/schemainstaller.h"
#include "frame/commandregistry.h"
#include "frame/formmain.h"
#include "frame/menutable.h"
#include "frame/programicon.h"
#include "frame/session.h"
#include "manualdocument.h"
#include "platform/error.h"
#include "platform/password/passwordhash.h"
#include "platform/ui/application.h"
#include "platform/ui/prompter.h"
#include "settings/globalsettings.h"
#include "windowpicture.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QQueue>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

void say(const QString &text)
{
    std::fprintf(stderr, "quenlor-manual: %s\n", qPrintable(text));
}

// The offscreen platform has no window manager to pass a window's size limits to, and says so
// each time a shown window's layout sets them; the pictures do not depend on it. Every other
// message goes out as usual.
QtMessageHandler passOn = nullptr;

void dropSizeHintNotice(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg
        && message == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    passOn(type, context, message);
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Lets the screens' own timers run, as they do before the clerk looks.
void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    settle();
}

// Answers the program's boxes and modal dialogs without a modal loop: boxes are logged and get
// their first answer (No for a question), each modal dialog goes to the next scripted step.
class ScriptedPrompter : public ui::Prompter
{
public:
    using Step = std::function<int(QDialog *)>;
    QQueue<Step> steps;

    int message(const ui::MessageBox &box) override
    {
        say(QStringLiteral("box: ") + box.text);
        return box.buttons == ui::Buttons::Ok || box.buttons == ui::Buttons::OkCancel ? ui::mrOk
                                                                                      : ui::mrNo;
    }
    int execDialog(QDialog *dialog) override
    {
        if (steps.isEmpty()) {
            say(QStringLiteral("dialog left unanswered: ") + dialog->windowTitle());
            return ui::mrCancel;
        }
        dialog->show();
        settle();
        const int result = steps.dequeue()(dialog);
        dialog->hide();
        return result;
    }
    QString fileDialog(QWidget *, ui::FileDialogRequest &) override { return QString(); }
    void openPath(const QString &, std::function<void(bool)> whenKnown) override
    {
        whenKnown(false);
    }
};

// The widgets are found by what the operator sees or by their component names, so that the
// pictures follow the screens as they change.
template<typename T>
T *named(QWidget *root, const char *name)
{
    T *found = root->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        throw Error(QStringLiteral("%1 has no %2").arg(root->objectName(), QLatin1String(name)));
    return found;
}

QAbstractButton *button(QWidget *root, const QString &caption)
{
    for (QAbstractButton *candidate : root->findChildren<QAbstractButton *>()) {
        if (candidate->text().remove(QLatin1Char('&')).trimmed() == caption)
            return candidate;
    }
    throw Error(QStringLiteral("no button \"%1\" on %2").arg(caption, root->windowTitle()));
}

QAction *action(QWidget *root, const QString &caption)
{
    for (QAction *candidate : root->findChildren<QAction *>()) {
        if (candidate->text().remove(QLatin1Char('&')) == caption)
            return candidate;
    }
    throw Error(QStringLiteral("no command \"%1\" on %2").arg(caption, root->windowTitle()));
}

void type(QWidget *root, const char *box, const QString &text)
{
    if (auto *combo = root->findChild<QComboBox *>(QString::fromLatin1(box)))
        combo->setEditText(text);
    else
        named<QLineEdit>(root, box)->setText(text);
}

// The first failure, if any, of the steps run inside the program's own modal dialogs: they cannot
// throw through the program's handlers.
QString stepFailure;

ScriptedPrompter::Step guardedStep(std::function<int(QDialog *)> step)
{
    return [step](QDialog *dialog) {
        try {
            return step(dialog);
        } catch (const Error &error) {
            if (stepFailure.isEmpty())
                stepFailure = error.message();
            return int(ui::mrCancel);
        }
    };
}

class Camera
{
public:
    QMap<QString, QByteArray> pictures;

    // A window whole, or the part of it that holds every control the text may speak of: a
    // window too wide to print readably is refused, not cut.
    void take(const QString &id, QWidget *widget, const QRect &part = QRect())
    {
        settle();
        pictures.insert(id, manual::windowPicture(id, widget, part));
    }
};

// A program folder of its own: settings, report templates, the business and the local database.
class SampleProgramFolder
{
public:
    explicit SampleProgramFolder(const QString &reportFolder)
    {
        if (!m_dir.isValid())
            throw Error(QStringLiteral("no temporary folder"));
        const QDir dir(m_dir.path());
        dir.mkpath(QStringLiteral("report"));
        QDirIterator templates(reportFolder, QDir::Files);
        while (templates.hasNext()) {
            const QString path = templates.next();
            QFile::copy(path, dir.filePath(QStringLiteral("report/") + templates.fileName()));
        }
        schema::createSqliteFile(dir.filePath(QStringLiteral("dat/drelmdemo.db")),
                                 schema::Database::Local);
        schema::createSqliteFile(dir.filePath(QStringLiteral("dat/tolvdb.db")),
                                 schema::Database::Business);
        GlobalSettings = new TGlobal(dir.filePath(QStringLiteral("quenlor.ini")));
        GlobalSettings->database.engine = QStringLiteral("sqlite");
        GlobalSettings->database.sqliteFile = QStringLiteral("dat/tolvdb.db");
        dbhouse = new Tdbhouse();
        dbhouse->openLocal();
        dbhouse->openServer(QStringLiteral("127.0.0.1"));
    }
    ~SampleProgramFolder()
    {
        delete dbhouse;
        dbhouse = nullptr;
        delete GlobalSettings;
        GlobalSettings = nullptr;
    }

    void exec(const QString &statement) { dbhouse->adoacccon.executeRaw(statement); }

private:
    QTemporaryDir m_dir;
};

void seedSampleData(SampleProgramFolder &folder)
{
    for (const char *statement : {
             "insert into w_jsaddrb (jsaddr, bz) values ('广州', '到站')",
             "insert into w_jsaddrb (jsaddr, bz) values ('成都', '到站')",
             "insert into w_jsaddrb (jsaddr, bz) values ('武汉', '中转站')",
             "insert into w_jsaddrb (jsaddr, bz) values ('北京', '发站')",
             "insert into x_bzfsb (bzfs) values ('北京站')",
             "insert into w_clxxb (cphm, czxm, lxdh) values ('京A12345', '赵师傅', '13800000001')",
             "insert into w_clxxb (cphm, czxm, lxdh) values ('京C24680', '孙师傅', '13800000003')",
             "insert into x_dwmcb (bz, dwmc, lxdh, addr) values ('发货单位', '华东机械厂', "
             "'010-62000001', '北京海淀路8号')",
             "insert into x_dwmcb (bz, dwmc, lxdh, addr) values ('收货单位', '华南商行', "
             "'020-38000003', '广州天河路1号')",
             "insert into x_dwmcb (bz, dwmc, lxdh, addr) values ('收货单位', '蜀都建材', "
             "'028-86000005', '成都人民南路5号')",
             "insert into x_hwmcb (hwmc, xhgg, pyzjh) values ('螺丝', 'M6', 'LS')",
             "insert into x_hwmcb (hwmc, xhgg, pyzjh) values ('轴承', '6204', 'ZC')",
             // A clerk of the Beijing station with every grant of the initial operator.
             "insert into yhqxb (loginuser, funcename, funccname) "
             "select 'zs', funcename, funccname from yhqxb where loginuser='admin'",
         })
        folder.exec(QString::fromUtf8(statement));
    folder.exec(
        QStringLiteral("insert into userk (dm, loginuser, pd, grant1, userid, yfjejx, ckmc) "
                       "values ('zs', '张三', '%1', '', '07', 1, '北京站')")
            .arg(password::hashPassword(QStringLiteral("1234"))));
}

// The picture of the modal dialog that `opens` brings up, which is then cancelled.
void takeDialog(Camera &camera,
                ScriptedPrompter &prompter,
                const QString &id,
                const std::function<void()> &opens)
{
    prompter.steps.enqueue(guardedStep([&camera, id](QDialog *dialog) {
        camera.take(id, dialog);
        return int(ui::mrCancel);
    }));
    opens();
    settle();
}

// A screen with the child window's frame around it.
QWidget *childWindow(QWidget *screen)
{
    if (auto *frame = qobject_cast<QMdiSubWindow *>(screen->parentWidget()))
        return frame;
    return screen;
}

struct Line
{
    const char *number, *goods, *pieces, *weight, *paidNow, *paidThere, *consignee, *telephone,
        *address, *arrival;
};

// One workday of the clerk, with a picture at every screen the manual shows.
void takePictures(Camera &camera, ScriptedPrompter &prompter, TFormmain &main)
{
    prompter.steps.enqueue(guardedStep([&](QDialog *login) {
        type(login, "Edit1", QStringLiteral("zs"));
        type(login, "Edit2", QStringLiteral("1234"));
        type(login, "Edit3", QStringLiteral("127.0.0.1"));
        camera.take(QStringLiteral("login"), login);
        button(login, QStringLiteral("登录"))->click();
        return login->result();
    }));
    runLogin(&main);
    if (!LoginSucceeded)
        throw Error(QStringLiteral("the sample login failed"));
    // The menu, the navigation bar and the status bar's fields all lie in the window's left part.
    camera.take(QStringLiteral("main"), &main, QRect(0, 0, 880, main.height()));

    // A screen opened from its menu item, as the clerk opens it.
    const auto open = [&](const char *item) {
        QAction *command = main.menuItem(QString::fromLatin1(item));
        if (!command || !command->isEnabled())
            throw Error(QStringLiteral("menu item %1 is not there").arg(QLatin1String(item)));
        command->trigger();
        settle();
        const frame::MenuEntry *entry = frame::findMenuEntry(item);
        QWidget *screen = frame::screenInstance(QString::fromUtf8(entry->screen));
        if (!screen)
            throw Error(QStringLiteral("menu item %1 opened nothing").arg(QLatin1String(item)));
        return screen;
    };

    QWidget *list = open("N38");
    prompter.steps.enqueue(guardedStep([&](QDialog *editor) {
        type(editor, "Edit3", QStringLiteral("京A12345"));
        type(editor, "Edit21", QStringLiteral("赵师傅"));
        type(editor, "Edit16", QStringLiteral("13800000001"));
        type(editor, "Edit20", QStringLiteral("整车"));
        const Line lines[] = {
            {"M6",
             "螺丝",
             "20",
             "0.5",
             "300",
             "0",
             "华南商行",
             "020-38000003",
             "广州天河路1号",
             "广州"},
            {"6204",
             "轴承",
             "8",
             "0.2",
             "0",
             "160",
             "华南商行",
             "020-38000003",
             "广州天河路1号",
             "广州"},
            {"M6",
             "螺丝",
             "12",
             "0.3",
             "180",
             "0",
             "蜀都建材",
             "028-86000005",
             "成都人民南路5号",
             "成都"},
        };
        for (const Line &line : lines) {
            type(editor, "Edit22", QStringLiteral("华东机械厂"));
            type(editor, "Edit23", QStringLiteral("010-62000001"));
            type(editor, "Edit6", QString::fromUtf8(line.number));
            type(editor, "Edit7", QString::fromUtf8(line.goods));
            type(editor, "Edit12", QString::fromUtf8(line.pieces));
            type(editor, "Edit26", QString::fromUtf8(line.weight));
            type(editor, "Edit14", QString::fromUtf8(line.paidNow));
            type(editor, "etfje", QString::fromUtf8(line.paidThere));
            type(editor, "Edit24", QString::fromUtf8(line.consignee));
            type(editor, "Edit25", QString::fromUtf8(line.telephone));
            type(editor, "eshaddr", QString::fromUtf8(line.address));
            type(editor, "cbdzmc", QString::fromUtf8(line.arrival));
            button(editor, QStringLiteral("输入完一行确定"))->click();
            settle();
        }
        camera.take(QStringLiteral("editor"), editor);

        takeDialog(camera, prompter, QStringLiteral("deliverylist"), [&] {
            action(editor, QStringLiteral("打印物流发货清单"))->trigger();
        });
        named<QCheckBox>(editor, "cbxz1")->click();
        takeDialog(camera, prompter, QStringLiteral("jointforms"), [&] {
            action(editor,
                   QStringLiteral(
                       "打印物流货运联单(钩选好的记录打印 发货人和收货人和到站名称相同钩选)"))
                ->trigger();
        });
        button(editor, QStringLiteral("保存整张物流单"))->click();
        settle();
        return int(ui::mrCancel);
    }));
    button(list, QStringLiteral("新增"))->click();
    settle();
    button(list, QStringLiteral("查询"))->click();
    camera.take(QStringLiteral("billlist"), childWindow(list));

    QWidget *lineQuery = open("N17");
    button(lineQuery, QStringLiteral("查询"))->click();
    camera.take(QStringLiteral("linequery"), childWindow(lineQuery));

    camera.take(QStringLiteral("units"), childWindow(open("N31")));
    QWidget *vehicles = open("N30");
    camera.take(QStringLiteral("vehicles"), childWindow(vehicles));
    takeDialog(camera, prompter, QStringLiteral("import"), [&] {
        button(vehicles, QStringLiteral("导入数据"))->click();
    });

    // The administration screens open as windows of their own size, not maximised.
    QWidget *operators = open("s_xzczy");
    wait(700); // the screen drops the empty row it appended after half a second
    camera.take(QStringLiteral("operators"), childWindow(operators));
    takeDialog(camera, prompter, QStringLiteral("password"), [&] {
        button(operators, QStringLiteral("密码修改"))->click();
    });

    QWidget *grants = open("s_czysqgl");
    auto *grantee = named<QComboBox>(grants, "ComboBox1");
    grantee->setCurrentIndex(grantee->findText(QStringLiteral("zs")));
    emit grantee->activated(grantee->currentIndex());
    camera.take(QStringLiteral("grants"), childWindow(grants));
    // The initialisation screen's few controls lie in its top left corner.
    QWidget *initialise = open("s_csh");
    const QPoint controlsEnd = initialise->childrenRect().bottomRight();
    camera.take(QStringLiteral("initialise"),
                initialise,
                QRect(QPoint(0, 0), controlsEnd + QPoint(18, 18)));
    main.CloseOtherForms();
    settle();
}

QString readSource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

void writeDocument(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw Error(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

} // namespace

int main(int argc, char *argv[])
{
    passOn = qInstallMessageHandler(dropSizeHintNotice);
    // A build outside a desktop session (as root, say) has no runtime folder; Qt would remark on
    // it and make one of its own. The writer brings a private one, so it prints only its progress.
    QTemporaryDir runtimeFolder;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeFolder.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder.path()));
    QuenlorApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4) {
        say(QStringLiteral("usage: quenlor-manual SOURCE.txt REPORT-FOLDER OUTPUT.doc"));
        return 2;
    }
    try {
        const QVector<manual::Block> blocks = manual::parseManual(readSource(arguments.at(1)));
        registerScreens();
        setProgramIcon();
        ScriptedPrompter prompter;
        ui::setPrompter(&prompter);
        Camera camera;
        {
            SampleProgramFolder folder(arguments.at(2));
            seedSampleData(folder);
            TFormmain main;
            // The size the screens are laid out for: a 1280x800 desktop less its task bar.
            main.setGeometry(0, 0, 1280, 760);
            main.show();
            main.Timer1->stop();
            settle();
            takePictures(camera, prompter, main);
        }
        ui::setPrompter(nullptr);
        if (!stepFailure.isEmpty())
            throw Error(stepFailure);
        for (const QString &id : manual::pictureIds(blocks)) {
            if (!camera.pictures.contains(id))
                throw Error(
                    QStringLiteral("the manual asks for picture %1, which is not taken").arg(id));
        }
        writeDocument(arguments.at(3), manual::writeRtf(blocks, camera.pictures));
    } catch (const Error &error) {
        say(error.message());
        return 1;
    }
    return 0;
}
