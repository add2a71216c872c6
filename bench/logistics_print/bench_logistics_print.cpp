// What the logistics prints cost from the command's fill to a PDF, over simply drawing the same
// texts:
//
//  delivery_list_2000  a bill of 2,000 scratch lines printed as a delivery list (strdyhs 200):
//                      numbering and buffer fill in one local transaction, template sdgrk1
//                      loaded and prepared, the preview's print command printing every page to
//                      a PDF through the print-dialog seam.
//  joint_forms_1000    1,000 ticked scratch lines as joint forms, three to a form: the same path
//                      with template sdgrk3, and the preview's print marking the 1,000 lines.
//
// The floor is the report engine's own (bench/report): the texts the prepared report draws,
// with the same fonts in the same boxes, drawn with QPainter on a QPdfWriter from a list made
// before its clock starts: no database, no layout, no preview. The sides alternate in one
// process; medians are compared.
//
//   bench_logistics_print [--runs N]

#include "benchdata.h"

#include "common/saveinputs.h"
#include "data/dbhouse.h"
#include "data/schemainstaller.h"
#include "logistics/printbuffers.h"
#include "logistics/printcommands.h"
#include "platform/error.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportpreview.h"
#include "platform/report/reportprint.h"
#include "platform/report/reportrender.h"
#include "platform/ui/prompter.h"
#include "settings/globalsettings.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

namespace {

using benchdata::check;
using benchdata::median;
using benchdata::print;

// Presses the preview's print command as the operator would, and keeps every message the
// program shows: a benchmark run must show none.
class PrintingPrompter : public ui::Prompter
{
public:
    int message(const ui::MessageBox &box) override
    {
        messages.append(box.text);
        return ui::mrOk;
    }
    int execDialog(QDialog *dialog) override
    {
        auto *preview = qobject_cast<report::ReportPreview *>(dialog);
        if (!preview) {
            messages.append(QStringLiteral("unexpected dialog ") + dialog->objectName());
            return ui::mrCancel;
        }
        pages = preview->pageCount();
        preview->findChild<QAction *>(QStringLiteral("printAction"))->trigger();
        return ui::mrOk;
    }
    QString fileDialog(QWidget *, ui::FileDialogRequest &) override { return {}; }
    void openPath(const QString &, std::function<void(bool)> whenKnown) override
    {
        whenKnown(false);
    }

    QStringList messages;
    int pages = 0;
};

struct Case
{
    QString name;
    bool jointForms;
    int lines;
};

QString folderFor(const Case &c)
{
    return QDir(benchdata::workFolder())
        .absoluteFilePath(QStringLiteral("logistics_print_") + c.name);
}

// A program folder with its settings, the shipped templates and a fresh local database.
void prepareWorkstation(const QString &folder)
{
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder + QStringLiteral("/dat"))
        || !QDir().mkpath(folder + QStringLiteral("/report")))
        throw Error(QStringLiteral("cannot create %1").arg(folder));
    for (const char *name : {"sdgrk1.qrep", "sdgrk3.qrep"}) {
        if (!QFile::copy(QStringLiteral(QUENLOR_REPORT_DIR "/") + QLatin1String(name),
                         folder + QStringLiteral("/report/") + QLatin1String(name)))
            throw Error(QStringLiteral("cannot copy the template %1").arg(QLatin1String(name)));
    }
    const QDir dir(folder);
    schema::createSqliteFile(dir.absoluteFilePath(QStringLiteral("dat/drelmdemo.db")),
                             schema::Database::Local);
    delete GlobalSettings;
    GlobalSettings = new TGlobal(dir.absoluteFilePath(QStringLiteral("quenlor.ini")));
    GlobalSettings->strdyhs = QStringLiteral("200");
    delete dbhouse;
    dbhouse = new Tdbhouse();
    dbhouse->openLocal();
}

// The bill's lines as the editor leaves them in the scratch table after the header stamp.
void fillScratch(const benchdata::Bill &bill, bool ticked)
{
    QSqlDatabase db = dbhouse->bdado.database();
    QSqlQuery q(db);
    check(q.exec(QStringLiteral("delete from dd_rkmxbls")), q);
    check(db.transaction(), q);
    check(q.prepare(QStringLiteral(
              "insert into dd_rkmxbls(ddbh,khbh,khmc,lxdh,spbh,spmc,sl,czy,drq,bzsm,sgdh,fhr,"
              "fhrdh,shr,shrdh,xfje,tfje,hfje,zzmc,dsje,zl,hjje,yfje,dzmc,khdz,sfxz) values(?,?,?,"
              "?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")),
          q);
    const QVariant drq = dbhouse->bdado.dateValue(bill.drq);
    for (const benchdata::BillLine &line : bill.lines) {
        const QVariantList values{
            bill.ddbh,  bill.khbh, bill.khmc, bill.lxdh, line.spbh,     line.spmc,  line.sl,
            bill.czy,   drq,       line.bzsm, bill.sgdh, line.fhr,      line.fhrdh, line.shr,
            line.shrdh, line.xfje, line.tfje, line.hfje, line.zzmc,     line.dsje,  line.zl,
            line.hjje,  line.yfje, line.dzmc, line.khdz, ticked ? 1 : 0};
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        check(q.exec(), q);
    }
    check(db.commit(), q);
}

struct Text
{
    QRectF rect;
    QString text;
    QString family;
    double size;
    bool bold;
    int flags;
};

struct Page
{
    QVector<Text> texts;
};

// The texts the prepared report draws, for the floor.
QVector<Page> preparedTexts(const QString &templateName, QSizeF *paper)
{
    report::ReportEngine engine(&dbhouse->bdado);
    engine.load(report::templatePath(GlobalSettings->programFolder(), templateName));
    engine.prepare();
    const report::PreparedReport &prepared = engine.prepared();
    *paper = prepared.page.paperSize();
    QVector<Page> pages;
    for (const report::PreparedPage &page : prepared.pages) {
        Page out;
        for (const report::PreparedItem &item : page.items) {
            if (item.item->type != report::ItemType::Text || item.text.isEmpty())
                continue;
            out.texts.append({item.rect,
                              item.text,
                              item.item->font.family,
                              item.item->font.size,
                              item.item->font.bold,
                              int(item.item->align | (item.item->wrap ? Qt::TextWordWrap : 0))});
        }
        pages.append(out);
    }
    return pages;
}

void drawBare(const QVector<Page> &pages, const QSizeF &paper, const QString &pdf)
{
    QPdfWriter writer(pdf);
    QPageLayout layout(QPageSize(paper, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait,
                       QMarginsF());
    layout.setMode(QPageLayout::FullPageMode);
    writer.setPageLayout(layout);
    QPainter painter(&writer);
    const double k = writer.resolution() / 25.4;
    for (int p = 0; p < pages.size(); ++p) {
        if (p > 0)
            writer.newPage();
        for (const Text &t : pages.at(p).texts) {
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
}

void runCase(const Case &c, int runs)
{
    const QString folder = folderFor(c);
    prepareWorkstation(folder);
    benchdata::BillMaker maker;
    benchdata::Bill bill = maker.bill(QDate(2024, 1, 15), 0, 1, c.lines);
    const SaveInputs clerk{
        dbhouse->adoacccon, QStringLiteral("07"), QStringLiteral("张三"), bill.drq};
    bill.czy = clerk.operatorName;
    fillScratch(bill, c.jointForms);

    logisticsprint::EditorPrintHeader header;
    header.sgdh = bill.sgdh;
    header.khbh = bill.khbh;
    header.khmc = bill.khmc;
    header.lxdh = bill.lxdh;
    header.bzsm = bill.bzsm;
    header.drq = bill.drq;
    const QString templateName = c.jointForms ? logisticsprint::jointFormTemplate()
                                              : logisticsprint::deliveryListTemplate();
    const QString oursPdf = QDir(folder).absoluteFilePath(QStringLiteral("ours.pdf"));
    const QString barePdf = QDir(folder).absoluteFilePath(QStringLiteral("bare.pdf"));

    PrintingPrompter prompter;
    ui::setPrompter(&prompter);
    report::setPrintDialog([&](report::PrintRequest &request, QWidget *) {
        request.printer->setOutputFormat(QPrinter::PdfFormat);
        request.printer->setOutputFileName(oursPdf);
        return true;
    });

    const QString enginePdf = QDir(folder).absoluteFilePath(QStringLiteral("engine.pdf"));
    QVector<double> ours, fills, engineOnly, bare;
    QVector<Page> texts;
    QSizeF paper;
    int marked = 0;
    // The first round of each side warms the caches and the fonts and is not counted.
    for (int round = -1; round < runs; ++round) {
        QFile::remove(oursPdf);
        QElapsedTimer timer;
        timer.start();
        const logisticsprint::PrintRun run
            = c.jointForms ? logisticsprint::fillEditorJointForms(clerk, header)
                           : logisticsprint::fillDeliveryList(
                               clerk,
                               header,
                               logisticsprint::deliveryListGroupSize(GlobalSettings->strdyhs));
        const double filled = timer.nsecsElapsed() / 1e6;
        logisticsprint::showPrintPreview(templateName, run, nullptr);
        const double printed = timer.nsecsElapsed() / 1e6;
        if (!prompter.messages.isEmpty())
            throw Error(prompter.messages.join(QLatin1Char('\n')));
        if (!QFile::exists(oursPdf))
            throw Error(QStringLiteral("no PDF was printed"));
        if (round < 0) {
            texts = preparedTexts(templateName, &paper);
            marked = int(run.mode == logisticsprint::MarkScratchLines ? run.iids.size() : 0);
        }

        // The report engine's own path over the same buffers, to show where the time goes.
        timer.restart();
        {
            report::ReportEngine engine(&dbhouse->bdado);
            engine.load(report::templatePath(GlobalSettings->programFolder(), templateName));
            engine.prepare();
            report::writePdf(engine.prepared(), enginePdf);
        }
        const double engineMs = timer.nsecsElapsed() / 1e6;

        timer.restart();
        drawBare(texts, paper, barePdf);
        const double drawn = timer.nsecsElapsed() / 1e6;
        if (round >= 0) {
            ours.append(printed);
            fills.append(filled);
            engineOnly.append(engineMs);
            bare.append(drawn);
        }
    }
    report::setPrintDialog({});
    ui::setPrompter(nullptr);
    delete dbhouse;
    dbhouse = nullptr;
    delete GlobalSettings;
    GlobalSettings = nullptr;

    const double o = median(ours), f = median(fills), e = median(engineOnly), b = median(bare);
    print(QStringLiteral("%1: %2 lines, %3 pages, %4 lines marked (median of %5 runs)")
              .arg(c.name)
              .arg(c.lines)
              .arg(prompter.pages)
              .arg(marked)
              .arg(runs));
    print(QStringLiteral("  fill to PDF %1 ms (numbering and buffer fill %2 ms)")
              .arg(o, 0, 'f', 1)
              .arg(f, 0, 'f', 1));
    print(QStringLiteral("  report engine alone over the same buffers (prepare, PDF) %1 ms")
              .arg(e, 0, 'f', 1));
    // What is left is the preview: built, printed from, and refreshed page by page afterwards.
    print(QStringLiteral("  left for the preview and its refresh after printing %1 ms")
              .arg(o - f - e, 0, 'f', 1));
    print(QStringLiteral("  bare QPainter on QPdfWriter %1 ms").arg(b, 0, 'f', 1));
    print(QStringLiteral("ratio logistics_%1 %2").arg(c.name).arg(o / b, 0, 'f', 2));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    logisticsprint::registerPrintDatasets();
    int runs = 5;
    const QStringList arguments = app.arguments();
    const int at = int(arguments.indexOf(QStringLiteral("--runs")));
    if (at >= 0)
        runs = std::max(1, arguments.value(at + 1).toInt());
    try {
        runCase({QStringLiteral("delivery_list_2000"), false, 2000}, runs);
        runCase({QStringLiteral("joint_forms_1000"), true, 1000}, runs);
    } catch (const Error &error) {
        print(QStringLiteral("error: ") + error.message());
        return 1;
    }
    return 0;
}
