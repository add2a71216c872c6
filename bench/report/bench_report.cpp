// What the report engine costs over simply drawing the same texts, measured in the same run:
//
//  joint_forms    1,000 joint-form lines in 334 groups of up to three (tb_khb/tb_mxb as the
//                 joint-form fill leaves them), printed with the shipped template sdgrk3: read
//                 the print tables, lay out, render every page to a PDF.
//  delivery_list  a delivery list of 10,000 lines in groups of 200 with template sdgrk1.
//
// Every seventh line has a remark of some 90 characters, which wraps and makes its line grow.
//
// The bare side draws the same texts with the same fonts in the same boxes with QPainter onto
// a QPdfWriter, taken from a list made before its clock starts: no database, no layout, no
// borders. Each side runs in a process of its own, so its peak memory (getrusage maxrss) is
// its own; the sides alternate and the medians are printed.
//
//   bench_report [--small] [--runs N]

#include "data/schemainstaller.h"
#include "logistics/printbuffers.h"
#include "platform/error.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportrender.h"
#include "platform/sql/connection.h"
#include "platform/sql/query.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

// Flushes after every line so each case's results show up as soon as they are printed, even when
// stdout is a pipe.
void print(const QString &text)
{
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

// Reads the peak resident set size of the calling process from getrusage, which Linux reports in
// kilobytes. Each side runs in a child process of its own, so the figure covers only that side,
// plus the process's own start-up.
long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Takes the vector by value, so sorting leaves the caller's list alone. An empty list gives 0. An
// even count averages the two middle values: {4, 1, 3, 2} sorts to {1, 2, 3, 4} and gives (2 + 3)
// / 2 = 2.5.
double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = int(values.size());
    if (n == 0)
        return 0;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// lines is the total number of detail lines, and groupSize is how many of them share one header
// row in tb_khb.
struct Case
{
    QString name;
    QString templateName;
    int lines;
    int groupSize;
};

// Uses QUENLOR_BENCH_DIR, or else quenlor-bench under the temp folder, plus a "report" subfolder.
// The folder is created on every call. Child processes compute the same path, so they find the
// files the parent wrote.
QString workFolder()
{
    QString folder = qEnvironmentVariable("QUENLOR_BENCH_DIR");
    if (folder.isEmpty())
        folder = QDir::temp().filePath(QStringLiteral("quenlor-bench"));
    folder = QDir(folder).filePath(QStringLiteral("report"));
    QDir().mkpath(folder);
    return folder;
}

// The database and texts file are named by case, so the parent fills them and both sides of that
// case read them.
QString databasePath(const Case &c)
{
    return QDir(workFolder()).filePath(c.name + QStringLiteral(".db"));
}

QString textsPath(const Case &c)
{
    return QDir(workFolder()).filePath(c.name + QStringLiteral(".texts"));
}

// Template files are read from the build-time QUENLOR_REPORT_DIR, not from a program folder.
QString templateFile(const Case &c)
{
    return QStringLiteral(QUENLOR_REPORT_DIR "/") + c.templateName + QStringLiteral(".qrep");
}

void openLocal(Connection &connection, const QString &file)
{
    ConnectionParams params;
    params.file = file;
    connection.open(params);
}

// The print tables as the fills leave them: one header per group, keys in text order.
void fillPrintTables(const Case &c)
{
    const QString file = databasePath(c);
    // Removes the file left by an earlier run, so the schema and the rows start fresh each time.
    QFile::remove(file);
    schema::createSqliteFile(file, schema::Database::Local);
    Connection connection(QStringLiteral("fill"));
    openLocal(connection, file);
    // All header and line inserts go through one transaction, which is committed at the end.
    Transaction transaction(connection);
    const QString bill = QStringLiteral("TY240115010001");
    // Rounds up so a partial last group still gets a header. With 1,000 lines in threes, (1000 +
    // 2) / 3 = 334 groups, and the last holds one line. With 10,000 lines in 200s there are 50
    // groups.
    const int groups = (c.lines + c.groupSize - 1) / c.groupSize;
    QStringList keys;
    for (int g = 1; g <= groups; ++g)
        keys.append(bill + QLatin1Char('_') + QString::number(g));
    // Headers are inserted in text order of their keys, so bill_10 comes before bill_2. keys
    // itself stays in numeric order, so the lines can find their group by index.
    QStringList sorted = keys;
    sorted.sort();
    const QDateTime day(QDate(2024, 1, 15), QTime(0, 0));
    Query header(&connection, QStringLiteral("header"));
    for (const QString &key : sorted) {
        header.setSql(QStringLiteral(
            "insert into tb_khb(ddbh,khbh,khmc,lxdh,ddsl,drq,czy,bzsm,zdjh,dsje,yfje,dzmc,hjje,"
            "jedx,fhr,fhrdh,shr,shrdh,khdz) values('SG240115','张三','湘A12345','13912345678',"
            ":n,:d,'管理员','易碎物品小心轻放',:k,'300','90','北京','390','叁佰玖拾元整',"
            "'长沙发货贸易公司','0731-5555666','北京收货商贸公司','010-88889999',"
            "'北京市朝阳区建国路1号')"));
        header.setText(QStringLiteral("n"), QString::number(c.lines));
        header.setDateTime(QStringLiteral("d"), day);
        header.setText(QStringLiteral("k"), key);
        header.execute();
    }
    Query line(&connection, QStringLiteral("line"));
    for (int i = 0; i < c.lines; ++i) {
        line.setSql(QStringLiteral(
            "insert into tb_mxb(ddbh,khbh,khmc,lxdh,spbh,spmc,ddsl,czy,drq,bzsm,fhr,fhrdh,shr,"
            "shrdh,xfje,tfje,hfje,zzmc,dsje,hjje,dzmc,zl,yfje,zdjh,ixh) values('SG240115','张三',"
            "'湘A12345','13912345678',:spbh,:spmc,:ddsl,'管理员',:d,:bzsm,:fhr,'0731-5555666',"
            ":shr,'010-88889999',:xf,:tf,0,'武汉',:ds,:hj,'北京',:zl,:yf,:k,:ixh)"));
        line.setText(QStringLiteral("spbh"),
                     QStringLiteral("HW-%1").arg(i % 500, 4, 10, QLatin1Char('0')));
        line.setText(QStringLiteral("spmc"),
                     i % 3 ? QStringLiteral("液晶电视机") : QStringLiteral("电冰箱"));
        line.setText(QStringLiteral("ddsl"), QString::number(1 + i % 9));
        line.setDateTime(QStringLiteral("d"), day);
        // Every seventh line carries a remark long enough to take several rows.
        line.setText(QStringLiteral("bzsm"),
                     i % 7 ? QStringLiteral("小心")
                           : QStringLiteral("易碎物品小心轻放，到站后请先电话通知收货人")
                                 .repeated(4)
                                 .append(QString::number(i)));
        line.setText(QStringLiteral("fhr"), QStringLiteral("发货单位%1").arg(i % 97));
        line.setText(QStringLiteral("shr"), QStringLiteral("收货单位%1").arg(i % 89));
        line.setFloat(QStringLiteral("xf"), 10 + i % 7);
        line.setFloat(QStringLiteral("tf"), 20.5);
        line.setFloat(QStringLiteral("ds"), i % 5 ? 0.0 : 100.0);
        line.setFloat(QStringLiteral("hj"), 130.5);
        line.setFloat(QStringLiteral("zl"), 0.25 * (i % 8));
        line.setFloat(QStringLiteral("yf"), 30.5 + i % 7);
        // Integer division picks the group. With groupSize 3, line i = 4 falls in index 1 and gets
        // key bill_2.
        line.setText(QStringLiteral("k"), keys.at(i / c.groupSize));
        line.setInt(QStringLiteral("ixh"), i + 1);
        line.execute();
    }
    transaction.commit();
}

// The texts a prepared report draws, with their boxes and fonts, for the bare side.
void writeTexts(const Case &c)
{
    Connection connection(QStringLiteral("texts"));
    openLocal(connection, databasePath(c));
    report::ReportEngine engine(&connection);
    engine.load(templateFile(c));
    engine.prepare();
    const report::PreparedReport &prepared = engine.prepared();
    QFile file(textsPath(c));
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("cannot write ") + file.fileName());
    QDataStream out(&file);
    // Sets the stream layout: paper size, page count, then for each page a record count and that
    // many records. runSide reads the same fields in the same order, so the two must change
    // together.
    out << prepared.page.paperSize() << qint32(prepared.pageCount());
    for (const report::PreparedPage &page : prepared.pages) {
        // Uses the same filter as the writing loop below (text items with non-empty text), so the
        // count written matches the records that follow.
        qint32 count = 0;
        for (const report::PreparedItem &item : page.items)
            count += item.item->type == report::ItemType::Text && !item.text.isEmpty();
        out << count;
        for (const report::PreparedItem &item : page.items) {
            if (item.item->type != report::ItemType::Text || item.text.isEmpty())
                continue;
            out << item.rect << item.text << item.item->font.family << item.item->font.size
                << item.item->font.bold
                << qint32(item.item->align | (item.item->wrap ? Qt::TextWordWrap : 0));
        }
    }
}

// One side, once: prints "<milliseconds> <peak kB> <pages>".
int runSide(const Case &c, bool ours)
{
    // Each case and side writes its own PDF, so the two sides never overwrite each other's output.
    const QString pdf
        = QDir(workFolder())
              .filePath(c.name
                        + (ours ? QStringLiteral("-ours.pdf") : QStringLiteral("-bare.pdf")));
    QElapsedTimer timer;
    int pages = 0;
    if (ours) {
        Connection connection(QStringLiteral("bench"));
        openLocal(connection, databasePath(c));
        // The clock starts after the connection opens. Opening the database is not counted, but
        // loading, preparing and writing the PDF are.
        timer.start();
        report::ReportEngine engine(&connection);
        engine.load(templateFile(c));
        engine.prepare();
        report::writePdf(engine.prepared(), pdf);
        pages = engine.prepared().pageCount();
    } else {
        // The fields and their order mirror what writeTexts streams out.
        struct Text
        {
            QRectF rect;
            QString text;
            QString family;
            double size;
            bool bold;
            qint32 flags;
        };
        QFile file(textsPath(c));
        if (!file.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("cannot read ") + file.fileName());
        QDataStream in(&file);
        QSizeF paper;
        qint32 pageCount = 0;
        in >> paper >> pageCount;
        // The whole texts file is read into memory before the clock starts, so file reading counts
        // toward peak memory but not toward time.
        QVector<QVector<Text>> texts(pageCount);
        for (auto &page : texts) {
            qint32 count = 0;
            in >> count;
            page.resize(count);
            for (Text &t : page)
                in >> t.rect >> t.text >> t.family >> t.size >> t.bold >> t.flags;
        }
        timer.start();
        QPdfWriter writer(pdf);
        // Builds an exact page of the prepared paper size in millimetres. Full-page mode with zero
        // margins puts the painter's origin at the paper's corner, where the prepared rectangles
        // are measured from.
        QPageLayout layout(
            QPageSize(paper, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
            QPageLayout::Portrait,
            QMarginsF());
        layout.setMode(QPageLayout::FullPageMode);
        writer.setPageLayout(layout);
        QPainter painter(&writer);
        // Converts millimetres to device units. At 1200 dpi, k is about 47.24, so a box 10 mm wide
        // becomes about 472 units.
        const double k = writer.resolution() / 25.4;
        for (int p = 0; p < texts.size(); ++p) {
            // The writer starts with one page, so newPage is called only before the second and
            // later pages.
            if (p > 0)
                writer.newPage();
            for (const Text &t : texts.at(p)) {
                QFont font(t.family);
                font.setPointSizeF(t.size);
                font.setBold(t.bold);
                painter.setFont(font);
                painter.drawText(
                    QRectF(t.rect.x() * k, t.rect.y() * k, t.rect.width() * k, t.rect.height() * k),
                    t.flags,
                    t.text);
            }
        }
        painter.end();
        pages = pageCount;
    }
    const double elapsed = timer.nsecsElapsed() / 1e6;
    // Prints the single line that runChild parses. The peak covers the whole child process,
    // including the untimed set-up.
    std::printf("%.1f %ld %d\n", elapsed, peakKilobytes(), pages);
    return 0;
}

struct Result
{
    double ms = 0;
    double peakKb = 0;
    int pages = 0;
};

// Starts this same executable with --side, the case, the side and, if set, --small, then waits
// with no time limit. A failed start, a crash or a non-zero exit code becomes an Error that
// carries the child's stderr.
Result runChild(const QString &caseName, const QString &side, bool small)
{
    QProcess child;
    QStringList args{QStringLiteral("--side"), caseName, side};
    if (small)
        args.append(QStringLiteral("--small"));
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        throw Error(QStringLiteral("%1 %2 failed: %3")
                        .arg(caseName, side, QString::fromLocal8Bit(child.readAllStandardError())));
    // Expects exactly three space-separated fields, milliseconds, peak kilobytes and pages, as
    // runSide prints them.
    const QStringList parts
        = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    if (parts.size() != 3)
        throw Error(QStringLiteral("%1 %2: unexpected output").arg(caseName, side));
    return {parts.at(0).toDouble(), parts.at(1).toDouble(), parts.at(2).toInt()};
}

// --small cuts both line counts by ten but keeps the group sizes, so joint forms get 34 groups and
// the delivery list gets 5.
QVector<Case> cases(bool small)
{
    return {{QStringLiteral("joint_forms"), QStringLiteral("sdgrk3"), small ? 100 : 1000, 3},
            {QStringLiteral("delivery_list"), QStringLiteral("sdgrk1"), small ? 1000 : 10000, 200}};
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    logisticsprint::registerPrintDatasets();
    const QStringList args = application.arguments();
    const bool small = args.contains(QStringLiteral("--small"));
    int runs = 3;
    // The index must be above 0, since index 0 is the program path, and a value must follow. A
    // non-numeric value parses as 0 and is raised to 1.
    if (const int at = int(args.indexOf(QStringLiteral("--runs"))); at > 0 && at + 1 < args.size())
        runs = qMax(1, args.at(at + 1).toInt());
    try {
        // Child mode: runs one side of one case and returns before anything is filled, so each
        // child only reads what the parent prepared.
        if (const int at = int(args.indexOf(QStringLiteral("--side")));
            at > 0 && at + 2 < args.size()) {
            for (const Case &c : cases(small)) {
                if (c.name == args.at(at + 1))
                    return runSide(c, args.at(at + 2) == QLatin1String("ours"));
            }
            // An unknown case name exits with 2, which runChild reports as a failure.
            return 2;
        }
        // The parent fills the tables and writes the texts list once per case, outside any timing,
        // then alternates the two children for each run.
        for (const Case &c : cases(small)) {
            fillPrintTables(c);
            writeTexts(c);
            QVector<double> ours, bare, oursKb, bareKb;
            int pages = 0;
            for (int run = 0; run < runs; ++run) {
                const Result o = runChild(c.name, QStringLiteral("ours"), small);
                const Result b = runChild(c.name, QStringLiteral("bare"), small);
                ours.append(o.ms);
                bare.append(b.ms);
                oursKb.append(o.peakKb);
                bareKb.append(b.peakKb);
                // The page count comes from the engine side's last run.
                pages = o.pages;
            }
            const double oursMs = median(ours);
            const double bareMs = median(bare);
            const double oursPeak = median(oursKb);
            const double barePeak = median(bareKb);
            print(QStringLiteral("%1: %2 lines in groups of %3, %4 pages (median of %5 runs)")
                      .arg(c.name)
                      .arg(c.lines)
                      .arg(c.groupSize)
                      .arg(pages)
                      .arg(runs));
            print(QStringLiteral("  report engine (read, lay out, PDF) %1 ms, peak %2 MB")
                      .arg(oursMs, 0, 'f', 1)
                      .arg(oursPeak / 1024, 0, 'f', 1));
            print(QStringLiteral("  bare QPainter on QPdfWriter        %1 ms, peak %2 MB")
                      .arg(bareMs, 0, 'f', 1)
                      .arg(barePeak / 1024, 0, 'f', 1));
            // A ratio above 1 means the report engine took longer than the bare drawing. The
            // memory ratio below reads the same way.
            print(QStringLiteral("ratio %1_time %2").arg(c.name).arg(oursMs / bareMs, 0, 'f', 2));
            print(QStringLiteral("ratio %1_peak_memory %2")
                      .arg(c.name)
                      .arg(oursPeak / barePeak, 0, 'f', 2));
        }
    } catch (const Error &e) {
        // Errors go to stderr. In a child this text becomes part of the parent's failure message.
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
