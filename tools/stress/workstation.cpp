#include "workstation.h"

#include "accounts/receipts.h"
#include "common/documentversion.h"
#include "common/money.h"
#include "common/numbering.h"
#include "common/saveinputs.h"
#include "data/dbhouse.h"
#include "data/localdatabaselock.h"
#include "data/schemainstaller.h"
#include "frame/session.h"
#include "freight/dispatchediting.h"
#include "freight/formdctyd.h"
#include "freight/waybillsave.h"
#include "logistics/logisticsbill.h"
#include "platform/error.h"
#include "platform/sql/query.h"
#include "settings/globalsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <functional>

namespace {

QDir workstationFolder(const Options &options)
{
    return QDir(options.folder).absoluteFilePath(QStringLiteral("ws%1").arg(options.workerIndex));
}

} // namespace

QString saveLogPath(const Options &options)
{
    return workstationFolder(options).absoluteFilePath(
        QStringLiteral("saves%1.log").arg(options.life));
}

WorkstationSession::WorkstationSession(const Options &options)
{
    const int index = options.workerIndex;
    const QDir dir = workstationFolder(options);
    dir.mkpath(QStringLiteral("dat"));
    const QString local = localDatabasePath(dir.absolutePath());
    if (!QFileInfo::exists(local))
        schema::createSqliteFile(local, schema::Database::Local);
    GlobalSettings = new TGlobal(dir.absoluteFilePath(QStringLiteral("quenlor.ini")));
    if (options.server.engine == Engine::SQLite) {
        GlobalSettings->database.engine = QStringLiteral("sqlite");
        GlobalSettings->database.sqliteFile = options.server.file;
    } else {
        GlobalSettings->database.engine = QStringLiteral("postgres");
        GlobalSettings->database.port = options.server.port;
        GlobalSettings->database.database = options.server.database;
        GlobalSettings->database.user = options.server.user;
    }
    GlobalSettings->server_name = options.server.host;
    dbhouse = new Tdbhouse();
    dbhouse->openLocal();
    dbhouse->openServer(GlobalSettings->server_name);

    // Workstations logged in under one code draw the same document numbers.
    const int code = index % qMax(1, options.operators);
    m_operatorId = QStringLiteral("%1").arg(11 + code, 2, 10, QLatin1Char('0'));
    m_operatorName = QStringLiteral("操作员%1").arg(code);
    // The station a new logistics bill is entered for, as the bill screen takes it.
    CurrentOperatorStation = QStringLiteral("北京站");
}

SaveInputs WorkstationSession::inputs() const
{
    return SaveInputs{dbhouse->adoacccon, m_operatorId, m_operatorName, QDate::currentDate()};
}

WorkstationSession::~WorkstationSession()
{
    delete dbhouse;
    dbhouse = nullptr;
    delete GlobalSettings;
    GlobalSettings = nullptr;
}

Workstation::Workstation(const Options &options)
    : m_session(options)
    , m_random(options.seed * 7919u + quint32(options.workerIndex)
               + 104729u * quint32(options.life))
    , m_index(options.workerIndex)
    , m_life(options.life)
    , m_saves(saveLogPath(options))
    , m_editor(m_session.inputs(),
               dbhouse->bdado,
               QStringLiteral("京B%1").arg(options.workerIndex),
               m_saves)
{
}

namespace {

struct Operation
{
    const char *name;
    int weight;
    std::function<void()> run;
    // A refusal the clerk would be shown (a waybill another workstation took or deleted) is an
    // allowed outcome of working side by side, not a failure.
    bool mayBeRefused = false;
};

// A conflict refused after its retry is an allowed outcome, said in Chinese.
bool refusedConflict(const DatabaseError &error)
{
    return isTurnConflict(error) && error.message().startsWith(QStringLiteral("其他"));
}

void progress()
{
    std::fputc('+', stdout);
    std::fflush(stdout);
}

} // namespace

int Workstation::run(int count)
{
    // How often a clerk does each, against the others: mostly picks and new waybills, a note
    // deleted from the list now and then.
    const Operation operations[] = {
        {"bill save", 12, [this] { saveBill(); }},
        {"bill re-save", 6, [this] { resaveBill(); }},
        {"bill delete", 4, [this] { deleteBill(); }},
        {"waybill save", 16, [this] { saveWaybill(); }},
        {"waybill re-save", 6, [this] { resaveWaybill(); }},
        {"waybill delete", 6, [this] { deleteWaybill(); }},
        {"pick", 56, [this] { pick(); }},
        {"row delete", 6, [this] { m_editor.deleteRow(editorRow(RowFor::Drop)); }},
        {"goods name cleared", 4, [this] { m_editor.clearGoodsName(editorRow(RowFor::Drop)); }},
        {"note preview", 4, [this] { m_editor.preview(); }, true},
        {"note save", 4, [this] { m_editor.save(); }, true},
        {"editor close", 2, [this] { m_editor.closeAndStartAgain(); }, true},
        {"stored note opened", 2, [this] { openStoredNote(); }, true},
        {"note delete", 1, [this] { deleteNote(); }},
        {"receipt save", 16, [this] { saveReceipt(); }, true},
        {"receipt delete", 6, [this] { deleteReceipt(); }},
    };
    int total = 0;
    for (const Operation &operation : operations)
        total += operation.weight;
    const auto chosen = [&]() -> const Operation & {
        int draw = int(m_random.bounded(total));
        for (const Operation &operation : operations) {
            if (draw < operation.weight)
                return operation;
            draw -= operation.weight;
        }
        return operations[0];
    };
    int failures = 0;
    // True when the operation went through.
    const auto attempt = [&](const Operation &operation) {
        try {
            operation.run();
            return true;
        } catch (const DatabaseError &error) {
            if (refusedConflict(error)) {
                ++m_refused;
                return false;
            }
            ++failures;
            err() << "ws" << m_index << " " << operation.name << ": " << error.message() << "\n";
        } catch (const DocumentChanged &) {
            // Saved or deleted elsewhere since it was read: the clerk closes and opens it again.
            ++m_refused;
            return false;
        } catch (const Error &error) {
            if (operation.mayBeRefused) {
                ++m_refused;
                return false;
            }
            ++failures;
            err() << "ws" << m_index << " " << operation.name << ": " << error.message() << "\n";
        }
        return false;
    };
    // Refused as a conflict, the editor is opened again.
    const Operation start{"editor start", 0, [this] { m_editor.start(); }};
    for (int tries = 0; tries < 3; ++tries) {
        if (attempt(start))
            break;
    }
    for (int i = 0; i < count; ++i) {
        attempt(chosen());
        progress();
    }
    attempt({"editor close at the end", 0, [this] { m_editor.closeAndStartAgain(); }});
    err() << "ws" << m_index;
    if (m_life > 0)
        err() << " (started again after kill " << m_life << ")";
    err() << ": " << count << " operations, " << failures << " failed, " << m_refused
          << " refused, " << m_picksTaken << " picks taken elsewhere first\n";
    err().flush();
    return failures;
}

// A random row of the statement, or none when it finds nothing.
QVector<QVariant> Workstation::anyRow(const QString &select)
{
    Query q(&dbhouse->adoacccon, QStringLiteral("pick"));
    q.setSql(select);
    q.open();
    QVector<QVariant> values;
    if (!q.isEmpty()) {
        const int row = int(m_random.bounded(q.recordCount()));
        for (int column = 0; column < q.fieldCount(); ++column)
            values.append(q.valueAt(row, column));
    }
    q.close();
    return values;
}

Money sampleAmount(QRandomGenerator &random, int whole)
{
    return Money::fromCents(random.bounded(whole * 100) + 1);
}

QVector<LogisticsBillLine> sampleBillLines(QRandomGenerator &random)
{
    QVector<LogisticsBillLine> lines;
    const int count = 1 + int(random.bounded(4));
    for (int i = 0; i < count; ++i) {
        LogisticsBillLine line;
        line.spbh = QStringLiteral("G%1").arg(i + 1);
        line.spmc = QStringLiteral("货物");
        line.sfdyld = QStringLiteral("否");
        line.sl = 1 + random.bounded(9);
        line.xfje = sampleAmount(random, 500);
        line.dsje = sampleAmount(random, 100);
        line.yfje = lineFreight(line.xfje, line.tfje, line.hfje);
        line.hjje = lineTotal(line.xfje, line.tfje, line.hfje, line.dsje);
        lines.append(line);
    }
    return lines;
}

LogisticsBillHeader sampleBillHeader(const QString &ddbh, int workstation)
{
    LogisticsBillHeader header;
    header.ddbh = ddbh;
    header.sgdh = ddbh;
    header.khmc = QStringLiteral("京A%1").arg(workstation);
    header.drq = QDate::currentDate();
    header.zdmc = CurrentOperatorStation;
    return header;
}

Waybill sampleWaybill(const QString &djh, QRandomGenerator &random)
{
    Waybill w;
    w.djh = djh;
    w.sgdjh = djh;
    w.drq = QDate::currentDate();
    w.toaddr = QStringLiteral("广州");
    w.sfaddr = QStringLiteral("天津");
    w.fhdw = QStringLiteral("发货单位%1").arg(random.bounded(5));
    w.shdw = QStringLiteral("收货单位%1").arg(random.bounded(5));
    w.hwmc = QStringLiteral("螺丝");
    w.js = 1 + random.bounded(9);
    w.yfje1 = sampleAmount(random, 1000);
    w.yfje = w.yfje1;
    return w;
}

ReceiptEntry
sampleReceipt(const SaveInputs &inputs, const QString &waybill, QRandomGenerator &random)
{
    ReceiptEntry entry;
    entry.number = NextReceiptNumber(inputs);
    entry.waybill = waybill;
    entry.amount = sampleAmount(random, 300);
    entry.date = QDate::currentDate();
    entry.payer = QStringLiteral("付款人");
    entry.method = QStringLiteral("现金");
    entry.bearer = QStringLiteral("发货方");
    return entry;
}

void Workstation::saveBill()
{
    const SaveInputs inputs = m_session.inputs();
    m_saves.record(QStringLiteral("dd_ckhzb"), {}, [&] {
        return storeLogisticsBill(inputs,
                                  sampleBillHeader(NextLogisticsBillNumber(inputs), m_index),
                                  sampleBillLines(m_random),
                                  {})
            .held;
    });
}

void Workstation::resaveBill()
{
    // The bill as the list showed it: the save replaces that stored row only, at that version.
    const QVector<QVariant> bill
        = anyRow(QStringLiteral("select iid,ddbh,row_version from dd_ckhzb"));
    if (bill.isEmpty())
        return;
    const OpenedVersion opened{bill.at(0).toLongLong(), bill.at(2).toLongLong()};
    m_saves.record(QStringLiteral("dd_ckhzb"), opened, [&] {
        return storeLogisticsBill(m_session.inputs(),
                                  sampleBillHeader(bill.at(1).toString(), m_index),
                                  sampleBillLines(m_random),
                                  opened)
            .held;
    });
}

void Workstation::deleteBill()
{
    const QString ddbh = anyOf(QStringLiteral("select ddbh from dd_ckhzb"));
    if (!ddbh.isEmpty())
        removeLogisticsBill(m_session.inputs().business, ddbh);
}

void Workstation::saveWaybill()
{
    const SaveInputs inputs = m_session.inputs();
    m_saves.record(QStringLiteral("x_tyb"), {}, [&] {
        return storeWaybill(inputs, sampleWaybill(NextWaybillNumber(inputs), m_random), {}).held;
    });
}

void Workstation::resaveWaybill()
{
    // The waybill as the list showed it: the save updates that stored row only, at that version.
    const QVector<QVariant> waybill
        = anyRow(QStringLiteral("select iid,djh,row_version from x_tyb"));
    if (waybill.isEmpty())
        return;
    const OpenedVersion opened{waybill.at(0).toLongLong(), waybill.at(2).toLongLong()};
    m_saves.record(QStringLiteral("x_tyb"), opened, [&] {
        return storeWaybill(
                   m_session.inputs(), sampleWaybill(waybill.at(1).toString(), m_random), opened)
            .held;
    });
}

// The waybill list's delete; a waybill on a note stays, as the list tells the clerk.
void Workstation::deleteWaybill()
{
    const QVector<QVariant> waybill = anyRow(QStringLiteral("select iid,djh from x_tyb"));
    if (!waybill.isEmpty())
        dispatchnote::deleteWaybill(
            dbhouse->adoacccon, waybill.at(0).toLongLong(), waybill.at(1).toString());
}

// The clerk fills the grid downwards: a pick goes to the first blank row, now and then onto a
// picked row instead (replacing its waybill); a row is deleted or emptied among the picked ones.
// -1: there is no such row.
int Workstation::editorRow(RowFor purpose)
{
    const QVector<DispatchRow> rows = dispatchscratch::readRows(dbhouse->bdado);
    QVector<int> picked;
    int firstBlank = -1;
    for (int row = 0; row < rows.size(); ++row) {
        const DispatchRow &r = rows.at(row);
        if (carriesWaybill(r))
            picked.append(row);
        else if (firstBlank < 0 && r.hwmc.isEmpty())
            firstBlank = row;
    }
    const bool blank = purpose == RowFor::Pick && (picked.isEmpty() || m_random.bounded(8) != 0);
    if (blank)
        return firstBlank;
    return picked.isEmpty() ? -1 : picked.at(int(m_random.bounded(picked.size())));
}

// The picker lists the waybills in stock and the clerk takes one of them. Told that another
// workstation dispatched it first, the clerk opens the picker again and takes the same waybill
// when the list still shows it, another one when not.
void Workstation::pick()
{
    const int row = editorRow(RowFor::Pick);
    if (row < 0)
        return;
    QString wanted;
    for (int attempt = 0; attempt < 2; ++attempt) {
        Query stock(&dbhouse->adoacccon, QStringLiteral("stock"));
        listWaybillsInStock(stock, QString());
        if (stock.isEmpty())
            return;
        if (wanted.isEmpty() || !stock.locate(QStringLiteral("djh"), wanted, false))
            stock.setCurrentRow(int(m_random.bounded(stock.recordCount())));
        const DispatchRow picked = dispatchediting::pickedRow(stock);
        const QString previousNote = stock.text(QStringLiteral("fhdh"));
        stock.close();
        // The clerk looks the list over before choosing; meanwhile other workstations pick.
        QThread::msleep(m_random.bounded(50));
        if (m_editor.pick(row, picked, previousNote))
            return;
        ++m_picksTaken;
        wanted = picked.tydjh;
    }
}

void Workstation::openStoredNote()
{
    const QString iid = anyOf(QStringLiteral("select iid from x_fhhzb"));
    if (!iid.isEmpty())
        m_editor.openStoredNote(iid.toLongLong());
}

// The list's delete of a note; never the one this workstation's editor holds.
void Workstation::deleteNote()
{
    const QString djh = anyOf(QStringLiteral("select djh from x_fhhzb"));
    if (!djh.isEmpty() && djh.compare(m_editor.note(), Qt::CaseInsensitive) != 0)
        dispatchnote::deleteNote(dbhouse->adoacccon, djh);
}

void Workstation::saveReceipt()
{
    const QString djh = anyOf(QStringLiteral("select djh from x_tyb"));
    if (djh.isEmpty())
        return;
    const SaveInputs inputs = m_session.inputs();
    storeReceipt(inputs, sampleReceipt(inputs, djh, m_random));
}

void Workstation::deleteReceipt()
{
    const QString iid = anyOf(QStringLiteral("select iid from dd_hkb"));
    if (!iid.isEmpty())
        ::deleteReceipt(m_session.inputs().business, iid.toLongLong());
}
