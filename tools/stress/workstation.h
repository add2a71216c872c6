#pragma once

#include "dispatcheditor.h"
#include "stress.h"

#include "accounts/receipts.h"
#include "common/saveinputs.h"
#include "freight/waybillsave.h"
#include "logistics/logisticsbill.h"

#include <QRandomGenerator>
#include <QVector>

// One workstation's settings folder, local database and connections, logged in under the
// operator code it shares with other workstations; the settings and the data module are
// this process's own and go with it.
class WorkstationSession
{
public:
    explicit WorkstationSession(const Options &options);
    ~WorkstationSession();
    WorkstationSession(const WorkstationSession &) = delete;
    WorkstationSession &operator=(const WorkstationSession &) = delete;

    // The workstation's operator on its business connection, today: what its saves take.
    SaveInputs inputs() const;

private:
    QString m_operatorId;
    QString m_operatorName;
};

// The file in which the workstation of these options records its saves; one per life, so that
// a save cut short by a kill ends its file.
QString saveLogPath(const Options &options);

// New documents as a clerk types them, with amounts to the cent drawn from `random`.
Money sampleAmount(QRandomGenerator &random, int whole);
QVector<LogisticsBillLine> sampleBillLines(QRandomGenerator &random);
LogisticsBillHeader sampleBillHeader(const QString &ddbh, int workstation);
Waybill sampleWaybill(const QString &djh, QRandomGenerator &random);
// Proposes the receipt's number for the operator of `inputs`.
ReceiptEntry
sampleReceipt(const SaveInputs &inputs, const QString &waybill, QRandomGenerator &random);

// A clerk at one workstation: a random mix of saves and deletes through the functions the
// screens call, and the dispatch editor's picks, drops and saves through its own steps.
class Workstation
{
public:
    explicit Workstation(const Options &options);

    // Starts the dispatch editor (its recovery), runs `count` operations, writing one '+' to
    // stdout after each, and closes the editor. Returns the number of operations that failed
    // unexpectedly.
    int run(int count);

private:
    QVector<QVariant> anyRow(const QString &select);
    QString anyOf(const QString &select) { return anyRow(select).value(0).toString(); }

    void saveBill();
    void resaveBill();
    void deleteBill();
    void saveWaybill();
    void resaveWaybill();
    void deleteWaybill();
    void pick();
    enum class RowFor { Pick, Drop };
    int editorRow(RowFor purpose);
    void openStoredNote();
    void deleteNote();
    void saveReceipt();
    void deleteReceipt();

    WorkstationSession m_session;
    QRandomGenerator m_random;
    int m_index;
    int m_life;
    SaveLog m_saves;
    DispatchEditorSteps m_editor;
    int m_refused = 0;
    int m_picksTaken = 0;
};
