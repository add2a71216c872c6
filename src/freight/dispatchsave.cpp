#include "freight/dispatchsave.h"

#include "common/money.h"
#include "common/numbering.h"
#include "common/saveinputs.h"
#include "common/storedrow.h"
#include "freight/waybillsave.h"
#include "platform/error.h"
#include "platform/sql/connection.h"
#include "platform/sql/query.h"

#include <QHash>
#include <QSet>

namespace dispatchnote {

namespace {

qint64 storedNoteIid(Connection &server, const QString &djh)
{
    return storedHeaderIid(server, QStringLiteral("x_fhhzb"), QStringLiteral("djh"), djh);
}

void deleteRows(Connection &server, const QString &djh)
{
    Query q(&server, QStringLiteral("deleteRows"));
    setStatement(q, QStringLiteral("delete from x_fhmxb where djh= :djh "));
    q.setText(QStringLiteral("djh"), djh);
    q.execute();
}

void deleteHeaderAndRows(Connection &server, const QString &djh)
{
    Query q(&server, QStringLiteral("deleteHeaderAndRows"));
    setStatement(q, QStringLiteral("delete from x_fhhzb where djh= :djh "));
    q.setText(QStringLiteral("djh"), djh);
    q.execute();
    deleteRows(server, djh);
}

// Moves the stored note's version on in the save's turn, before anything else is written; a
// note another workstation saved or deleted since the editor opened it throws DocumentChanged.
qint64 takeNoteVersion(const SaveInputs &inputs, const OpenedVersion &opened, const QString &djh)
{
    return takeNextVersion(inputs.business,
                           QStringLiteral("x_fhhzb"),
                           opened,
                           inputs.operatorName,
                           QStringLiteral("装车发货单"),
                           djh,
                           reopenFromListAdvice());
}

// Learns the note's vehicle; the plate's stored remark and kind stay.
void learnVehicle(Connection &server, const DispatchNoteHeader &header)
{
    Query kept(&server, QStringLiteral("kept"));
    setStatement(kept,
                 QStringLiteral("select bzsm,cllx from w_clxxb where cphm= :cphm order by iid "));
    kept.setText(QStringLiteral("cphm"), header.cphm);
    kept.open();
    const QString bzsm = kept.isEmpty() ? QString() : kept.text(QStringLiteral("bzsm"));
    const QString cllx = kept.isEmpty() ? QString() : kept.text(QStringLiteral("cllx"));
    kept.close();

    Query q(&server, QStringLiteral("learnVehicle"));
    setStatement(q, QStringLiteral("delete from w_clxxb where cphm= :cphm "));
    q.setText(QStringLiteral("cphm"), header.cphm);
    q.execute();
    Query insert(&server, QStringLiteral("learnVehicle"));
    insert.addSql(QStringLiteral("insert into w_clxxb(cphm,czxm,lxdh,bzsm,cllx)"));
    insert.addSql(QStringLiteral(" values(:cphm,:czxm,:lxdh,:bzsm,:cllx) "));
    insert.setText(QStringLiteral("cphm"), header.cphm);
    insert.setText(QStringLiteral("czxm"), header.czxm);
    insert.setText(QStringLiteral("lxdh"), header.lxdh);
    insert.setText(QStringLiteral("bzsm"), bzsm);
    insert.setText(QStringLiteral("cllx"), cllx);
    insert.execute();
}

// The receipt-return screen's tick and flag of a stored row.
struct ReturnFlags
{
    bool sfxz = false;
    QString shf;
};

// The settlement and parties a stored row copies from its waybill, in the order of partyFields.
constexpr int partyCount = 5;
const char *const partyFields[partyCount] = {"jsfs", "shdw", "shlxdh", "fhdw", "fhlxdh"};

// What a row's waybill is as the save finds it: its parties and its goods status.
struct RowWaybill
{
    QString parties[partyCount];
    WaybillMark mark;
};

// One note's save inside its turn, step by step in the order the statements run: the stored
// note of its number replaced (or a fresh number drawn), each row written once its waybill is
// taken, the header written, and the waybills the replaced note carried and this one does not
// given back.
class NoteSave
{
public:
    NoteSave(const SaveInputs &inputs,
             const DispatchNoteHeader &header,
             const StoreOptions &options)
        : m_inputs(inputs)
        , m_server(inputs.business)
        , m_header(header)
        , m_options(options)
        , m_waybill(&m_server, QStringLiteral("waybill"))
        , m_receipts(&m_server, QStringLiteral("receipts"))
        , m_insert(&m_server, QStringLiteral("storeNoteOnce"))
    {
        m_result.djh = header.djh;
    }

    const StoreResult &result() const { return m_result; }

    // The stored note the editor holds is replaced while it still holds the version the editor
    // opened, its rows' return flags kept. A new note whose number another note holds (another
    // editor drew the same number and stored first) leaves that note alone and goes, with its
    // picks, to a fresh number.
    void replaceOrRenumber()
    {
        if (m_options.opened.iid != 0) {
            m_result.version = takeNoteVersion(m_inputs, m_options.opened, m_header.djh);
            readReturnFlags();
            deleteRows(m_server, m_header.djh);
            m_result.replaced = true;
            m_result.iid = m_options.opened.iid;
            return;
        }
        if (storedNoteIid(m_server, m_header.djh) != 0) {
            m_result.djh = NextDispatchNumber(m_inputs);
            m_result.renumbered = true;
        }
    }

    // Each row in turn: its waybill read and taken, its receipts summed, the row written.
    void writeRows(const QVector<DispatchRow> &rows)
    {
        const ClaimingNote claiming{
            m_header.djh, m_result.djh, m_options.holder, m_returnFlags.keys()};
        for (const DispatchRow &row : rows) {
            const RowWaybill waybill = readWaybill(row.tydjh);
            if (carriesWaybill(row))
                takeWaybill(row.tydjh, waybill.mark, claiming);
            const Money received = m_options.withReceipts ? receivedOn(row.tydjh) : Money();
            insertRow(row, waybill, received);
        }
    }

    // The replaced header keeps its row and carries the version just taken, so an editor that
    // still holds the version before it is refused; a new note starts at version 1.
    void writeHeader()
    {
        Query &q = m_insert;
        q.close();
        q.clearSql();
        if (m_result.replaced) {
            q.addSql(QStringLiteral("update x_fhhzb set djh= :djh,drq= :drq,toaddr= :toaddr,"
                                    "cphm= :cphm,czxm= :czxm,lxdh= :lxdh,zxje= :zxje,thje= :thje,"
                                    "glje= :glje,qtje= :qtje,kzhjje= :kzhjje,bzsm= :bzsm "));
            q.addSql(QStringLiteral(" where iid= :iid "));
            q.setInt(QStringLiteral("iid"), m_result.iid);
        } else {
            q.addSql(QStringLiteral("insert into x_fhhzb(djh,drq,toaddr,cphm,czxm,lxdh,zxje,thje,"
                                    "glje,qtje,kzhjje,bzsm,row_version,saved_by,saved_at)"));
            q.addSql(
                QStringLiteral(" values(:djh,:drq,:toaddr,:cphm,:czxm,:lxdh,:zxje,:thje,"
                               ":glje,:qtje,:kzhjje,:bzsm,:row_version,:saved_by,:saved_at) "));
            m_result.version = bindFirstVersion(q, m_inputs.operatorName);
        }
        bindNoteHeader(q, m_header);
        q.setText(QStringLiteral("djh"), m_result.djh);
        q.execute();
        if (!m_result.replaced)
            m_result.iid = storedNoteIid(m_server, m_result.djh);
        q.close();
    }

    // What the replaced note carried and this one does not goes back, also what another
    // workstation holding the same note had stored on it.
    void giveBackDropped()
    {
        QStringList dropped;
        for (auto flags = m_returnFlags.cbegin(); flags != m_returnFlags.cend(); ++flags) {
            if (!m_claimed.contains(flags.key()))
                dropped.append(flags.key());
        }
        giveBackStoredWaybills(m_server, dropped, m_header.djh, m_header.djh);
    }

private:
    // The receipt-return screen's tick and flag belong to the waybill's row: they are kept.
    void readReturnFlags()
    {
        Query q(&m_server, QStringLiteral("storeNoteOnce"));
        setStatement(q, QStringLiteral("select tydjh,sfxz,shf from x_fhmxb where djh= :djh "));
        q.setText(QStringLiteral("djh"), m_header.djh);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QString tydjh = q.text(QStringLiteral("tydjh")).toLower();
            if (carriesWaybill(tydjh, m_header.djh))
                m_returnFlags.insert(
                    tydjh, {q.toBool(QStringLiteral("sfxz")), q.text(QStringLiteral("shf"))});
        }
        q.close();
    }

    RowWaybill readWaybill(const QString &tydjh)
    {
        setStatement(m_waybill, QStringLiteral("select * from x_tyb where djh= :djh "));
        m_waybill.setText(QStringLiteral("djh"), tydjh);
        m_waybill.open();
        RowWaybill waybill;
        if (!m_waybill.isEmpty()) {
            for (int i = 0; i < partyCount; ++i)
                waybill.parties[i] = m_waybill.text(QLatin1String(partyFields[i]));
        }
        waybill.mark = markOf(m_waybill);
        m_waybill.close();
        return waybill;
    }

    void takeWaybill(const QString &tydjh, const WaybillMark &mark, const ClaimingNote &claiming)
    {
        // Only after another workstation gave the waybill back can the editor pick it onto a
        // second row.
        if (m_claimed.contains(tydjh.toLower()))
            throw Error(QStringLiteral("托运单%1在本发货单上有两行，请删除其中一行！").arg(tydjh));
        claimWaybill(m_server, tydjh, mark, claiming);
        m_claimed.insert(tydjh.toLower());
    }

    Money receivedOn(const QString &tydjh)
    {
        setStatement(m_receipts,
                     QStringLiteral("select sum(hkje) as expr1001 from dd_hkb where qkdh= :qkdh "));
        m_receipts.setText(QStringLiteral("qkdh"), tydjh);
        m_receipts.open();
        const Money received = moneyOf(m_receipts, QStringLiteral("expr1001"));
        m_receipts.close();
        return received;
    }

    void insertRow(const DispatchRow &row, const RowWaybill &waybill, Money received)
    {
        Query &insert = m_insert;
        insert.close();
        insert.clearSql();
        insert.addSql(QStringLiteral(
            "insert into x_fhmxb(djh,drq,hwbh,hwmc,js,zl,tj,yfje,bzsm,sfxhd,yfcdf   "));
        insert.addSql(QStringLiteral(
            ",yfkje,wfkje,toaddr,jsfs,shdw,shlxdh,fhdw,fhlxdh,cphm,czxm,lxdh,tydjh,sfxz,shf ) "));
        insert.addSql(QStringLiteral(
            " values(:djh,:drq,:hwbh,:hwmc,:js,:zl,:tj,:yfje,:bzsm,:sfxhd,:yfcdf  "));
        insert.addSql(QStringLiteral(",:yfkje,:wfkje,:toaddr,:jsfs,:shdw,:shlxdh,:fhdw,:fhlxdh,"
                                     ":cphm,:czxm,:lxdh,:tydjh,:sfxz,:shf ) "));
        insert.setText(QStringLiteral("djh"), m_result.djh);
        insert.setDate(QStringLiteral("drq"), m_header.drq);
        bindRowGoods(insert, row);
        setMoney(insert, QStringLiteral("yfkje"), received);
        setMoney(insert,
                 QStringLiteral("wfkje"),
                 m_options.withReceipts ? row.yfje - received : Money());
        insert.setText(QStringLiteral("toaddr"), m_header.toaddr);
        for (int i = 0; i < partyCount; ++i)
            insert.setText(QLatin1String(partyFields[i]), waybill.parties[i]);
        insert.setText(QStringLiteral("cphm"), m_header.cphm);
        insert.setText(QStringLiteral("czxm"), m_header.czxm);
        insert.setText(QStringLiteral("lxdh"), m_header.lxdh);
        // A hand-typed row's waybill number is the note's: it follows a fresh number.
        const bool typed = row.tydjh.compare(m_header.djh, Qt::CaseInsensitive) == 0;
        insert.setText(QStringLiteral("tydjh"), typed ? m_result.djh : row.tydjh);
        // A typed row has no waybill to find its stored flag by: its scratch row carries it.
        const ReturnFlags flags = carriesWaybill(row) ? m_returnFlags.value(row.tydjh.toLower())
                                                      : ReturnFlags{false, row.shf};
        insert.setBool(QStringLiteral("sfxz"), flags.sfxz);
        insert.setText(QStringLiteral("shf"), flags.shf);
        insert.execute();
    }

    const SaveInputs &m_inputs;
    Connection &m_server;
    const DispatchNoteHeader &m_header;
    const StoreOptions &m_options;
    Query m_waybill, m_receipts, m_insert;
    StoreResult m_result;
    // The replaced note's rows' flags by waybill, lower case; its keys are the waybills it had.
    QHash<QString, ReturnFlags> m_returnFlags;
    QSet<QString> m_claimed; // the waybills this note's rows took, lower case
};

StoreResult storeNoteOnce(const SaveInputs &inputs,
                          Connection &local,
                          const DispatchNoteHeader &header,
                          const QVector<DispatchRow> &rows,
                          const StoreOptions &options)
{
    Connection &server = inputs.business;
    WriteTurn transaction(server, noteTables());
    NoteSave save(inputs, header, options);
    save.replaceOrRenumber();
    save.writeRows(rows);
    save.writeHeader();
    if (options.storeVehicle)
        learnVehicle(server, header);
    const QVector<qint64> settled = returnJournalledWaybills(server, local, CarriedEntries::Forget);
    save.giveBackDropped();
    transaction.commit();
    dispatchscratch::forget(local, settled);
    return save.result();
}

void removeStoredNoteOnce(const SaveInputs &inputs,
                          Connection &local,
                          const QString &djh,
                          const OpenedVersion &opened)
{
    Connection &server = inputs.business;
    WriteTurn transaction(server, noteTables());
    takeNoteVersion(inputs, opened, djh);
    const QStringList waybills = storedWaybills(server, djh);
    deleteHeaderAndRows(server, djh);
    const QVector<qint64> settled = returnJournalledWaybills(server, local, CarriedEntries::Forget);
    // The stored rows' waybills go with the note: the settle above leaves what it carries.
    giveBackStoredWaybills(server, waybills, djh, djh);
    transaction.commit();
    dispatchscratch::forget(local, settled);
}

void deleteNoteOnce(Connection &server, const QString &djh)
{
    WriteTurn transaction(server, noteTables());
    // The note's own rows, read inside the transaction, decide which waybills go back.
    giveBackStoredWaybills(server, storedWaybills(server, djh), djh, QString());
    deleteHeaderAndRows(server, djh);
    transaction.commit();
}

// The note a stored row or an open editor has the waybill on; empty when none has.
QString deleteWaybillOnce(Connection &server, qint64 iid, const QString &djh)
{
    // Saves take the same turn, so no note can store the waybill between the check and the
    // delete, and no receipt of it can be stored or deleted half-way.
    WriteTurn transaction(server, noteTables() + waybillTables());
    Query q(&server, QStringLiteral("deleteWaybillOnce"));
    setStatement(q, QStringLiteral("select djh from x_fhmxb where tydjh= :tydjh order by djh "));
    q.setText(QStringLiteral("tydjh"), djh);
    q.open();
    const QString storedNote = q.isEmpty() ? QString() : q.text(QStringLiteral("djh"));
    q.close();
    if (!storedNote.isEmpty())
        return storedNote;

    // A pick marks the waybill with one statement; the delete skips a waybill so marked.
    Query del(&server, QStringLiteral("deleteWaybillOnce"));
    setStatement(
        del,
        QStringLiteral("delete from x_tyb where iid= :iid and (hwzt is null or hwzt<> :hwzt) "));
    del.setInt(QStringLiteral("iid"), iid);
    del.setText(QStringLiteral("hwzt"), dispatchedStatus());
    if (del.execute() == 0) {
        setStatement(q, QStringLiteral("select hwzt,fhdh from x_tyb where iid= :iid "));
        q.setInt(QStringLiteral("iid"), iid);
        q.open();
        const QString editorNote = q.isEmpty() ? QString() : q.text(QStringLiteral("fhdh"));
        q.close();
        // Nothing was written. Gone already, the waybill leaves its number's receipts alone:
        // they are another waybill's that drew the number again.
        return editorNote;
    }
    // Only once this waybill's own row is gone do its receipts go with it.
    setStatement(del, QStringLiteral("delete from dd_hkb where qkdh= :qkdh "));
    del.setText(QStringLiteral("qkdh"), djh);
    del.execute();
    transaction.commit();
    return {};
}

void setReturnedFlagOnce(const SaveInputs &inputs,
                         const QVector<qint64> &iids,
                         const QString &returned)
{
    Connection &server = inputs.business;
    WriteTurn transaction(server, noteTables());
    Query row(&server, QStringLiteral("setReturnedFlag"));
    Query update(&server, QStringLiteral("setReturnedFlag"));
    setStatement(update, QStringLiteral("update x_fhmxb set shf= :shf where iid= :iid "));
    QStringList typedOn;
    for (qint64 iid : iids) {
        setStatement(row, QStringLiteral("select djh,tydjh,shf from x_fhmxb where iid= :iid "));
        row.setInt(QStringLiteral("iid"), iid);
        row.open();
        if (row.isEmpty())
            continue;
        const QString djh = row.text(QStringLiteral("djh"));
        const bool typedChanges = !carriesWaybill(row.text(QStringLiteral("tydjh")), djh)
                                  && row.text(QStringLiteral("shf")) != returned;
        row.close();
        update.setText(QStringLiteral("shf"), returned);
        update.setInt(QStringLiteral("iid"), iid);
        update.execute();
        if (typedChanges && !typedOn.contains(djh, Qt::CaseInsensitive))
            typedOn.append(djh);
    }
    for (const QString &note : std::as_const(typedOn))
        moveVersion(
            server, QStringLiteral("x_fhhzb"), QStringLiteral("djh"), note, inputs.operatorName);
    transaction.commit();
}

} // namespace

// Each of these takes its turn and is run once more when another workstation got in the way.
StoreResult storeNote(const SaveInputs &inputs,
                      Connection &local,
                      const DispatchNoteHeader &header,
                      const QVector<DispatchRow> &rows,
                      const StoreOptions &options)
{
    return retryingTurnConflicts(
        inputs.business, [&] { return storeNoteOnce(inputs, local, header, rows, options); });
}

void removeStoredNote(const SaveInputs &inputs,
                      Connection &local,
                      const QString &djh,
                      const OpenedVersion &opened)
{
    retryingTurnConflicts(inputs.business,
                          [&] { removeStoredNoteOnce(inputs, local, djh, opened); });
}

void deleteNote(Connection &server, const QString &djh)
{
    retryingTurnConflicts(server, [&] { deleteNoteOnce(server, djh); });
}

void setReturnedFlag(const SaveInputs &inputs, const QVector<qint64> &iids, const QString &returned)
{
    retryingTurnConflicts(inputs.business, [&] { setReturnedFlagOnce(inputs, iids, returned); });
}

QString deleteWaybill(Connection &server, qint64 iid, const QString &djh)
{
    return retryingTurnConflicts(server, [&] { return deleteWaybillOnce(server, iid, djh); });
}

} // namespace dispatchnote
