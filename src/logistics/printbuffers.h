#pragma once

#include "platform/report/reportprint.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class Connection;
struct SaveInputs;

// The program-wide print mode: every print command sets it before its preview (4 the delivery
// list, 1 the joint forms from the editor, 2 the joint forms from the list); 0 at start, never
// reset. Which lines a print marks is decided by the PrintRun handed to its preview, so a
// preview opened later by another command can never mark this print's lines.
extern int PrintMarkMode;

// The one print-buffer service of the logistics prints: numbering the printed lines into print
// groups, filling the print tables tb_khb (one header per group) and tb_mxb (one row per printed
// line) that the templates sdgrk1 and sdgrk3 read, and marking the printed lines when the
// operator prints from the preview.
//
//     const PrintRun run = logisticsprint::fillEditorJointForms(sessionInputs(), header);
//     engine.preview(logisticsprint::PreviewPrintAction(run));
//
// Each fill numbers and fills in one transaction: either the keys and both buffers are all
// written, or nothing is. A fill that finds no line to print writes nothing and ends with
// SilentAbort (the commands count the lines and say why before they fill).
namespace logisticsprint {

enum PrintMode {
    NoMarks = 0,
    MarkScratchLines = 1, // joint forms from the editor: dd_rkmxbls
    MarkStoredLines = 2,  // joint forms from the list: dd_ckmxb
    DeliveryListPrint = 4 // marks nothing
};

// Lines per joint form.
constexpr int jointFormGroupSize = 3;

// The datasets the two templates read from the buffers, for the report engine: qkhdb_s, the
// header rows of tb_khb, and qdddb_s, the lines of tb_mxb by page key and iid. Called once at
// start-up, before any template is loaded.
void registerPrintDatasets();

// Print group of the line at `index` (from 0) among the printed lines, from 1: every
// `groupSize` lines start a new group; a size of 0 or less gives each line a group of its own.
int printGroupOf(int index, int groupSize);
// The page key "<ddbh>_<group>": TY240115010001_3.
QString printGroupKey(const QString &ddbh, int group);
// The setting strdyhs (lines per delivery-list group) as a whole number. Throws
// ConversionError for anything else, before any print has written a thing.
int deliveryListGroupSize(const QString &strdyhs);

// The editor's header boxes as the prints take them.
struct EditorPrintHeader
{
    QString sgdh; // hand number box esgdh: the number printed
    QString khbh; // driver
    QString khmc; // plate
    QString lxdh; // telephone
    QString bzsm; // the bill's remark
    QDate drq;    // date box
};

// Sums over the printed lines: pieces, the freight column of the form (yfje on the delivery
// list, the pay on pickup tfje on the joint forms) and the collection on delivery.
struct PrintTotals
{
    double sl = 0;
    double yfje = 0;
    double dsje = 0;
};

// What one print put into the buffers: its mode, and exactly the lines it printed.
struct PrintRun
{
    int mode = NoMarks;
    QVector<qint64> iids;       // dd_rkmxbls (editor) or dd_ckmxb (list), ascending
    QStringList lineKeys;       // the page key of each line of iids
    QStringList pageKeys;       // one per tb_khb row, in the order written
    PrintTotals totals;         // of the printed lines; every header row carries them
    double amountToCollect = 0; // joint forms: H = RoundDecimals(2, tfje + dsje)
    // List's joint forms: the connection the stored lines are on, their bill, and the operator
    // who printed them, whom the bill's version stamp names when the marks change it.
    Connection *business{};
    QString ddbh;
    QString printedBy;
};

// Every header row names the operator of `inputs` as the one who printed (czy).
//
// Delivery list (mode 4): all scratch lines in iid order, `groupSize` to a group.
PrintRun fillDeliveryList(const SaveInputs &inputs, const EditorPrintHeader &header, int groupSize);
// Joint forms from the editor (mode 1): the ticked scratch lines, three to a form; the other
// lines lose their key.
PrintRun fillEditorJointForms(const SaveInputs &inputs, const EditorPrintHeader &header);
// Joint forms from the list (mode 2): the ticked stored lines of bill `ddbh`, three to a form;
// its other lines lose their key. The keys are written on the business connection of `inputs`
// and the buffers on the local database, each in its transaction, committed together.
// `billRemark` is the stored header's bzsm.
PrintRun
fillStoredJointForms(const SaveInputs &inputs, const QString &ddbh, const QString &billRemark);

// Marks the lines of a joint-form run printed (sfdyld "是") in one transaction; a delivery
// list marks nothing. Throws DatabaseError and then leaves every line as it was. Stored lines
// are marked in the bill's turn, and a mark that changes moves the bill's version: an editor
// that opened the bill before would store its unprinted marks back, so its save is refused.
void markPrinted(const PrintRun &run);
// The same for the lines whose page key is among `printedKeys` (the forms on the pages that
// actually print); the run's other lines keep their marks.
void markPrinted(const PrintRun &run, const QStringList &printedKeys);
// The marks step of the preview's print command for this run: after the print dialog's OK
// and the start of the job it marks the run's lines on the pages that print, then shows the
// marked lines again: the editor's scratch lines, or whatever `showMarks` shows (the list's own
// line grid). Empty for a run that marks nothing.
report::PrintHook PreviewPrintAction(const PrintRun &run,
                                     const std::function<void()> &showMarks = {});

} // namespace logisticsprint
