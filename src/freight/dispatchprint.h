#pragma once

#include "freight/dispatchrow.h"

#include <QString>

class Connection;
class Query;
class QWidget;

// Printing a loading-and-dispatch note from the workstation's scratch rows: page groups of six
// rows, the print tables x_fhhzbdy (one header per group) and x_fhmxbdy (one row per scratch
// row), and the template report/sdgck2.
namespace dispatchprint {

QString dispatchTemplate(); // "sdgck2"
constexpr int rowsPerPage = 6;

// The datasets the template reads, for the report engine: qfhhzdb_s, the headers of x_fhhzbdy,
// and qfhmxdb_s, the rows of x_fhmxbdy by page key and iid; beside them the spare qkdst_s over
// w_pcbdy. Called once at start-up, before any template is loaded.
void registerPrintDatasets();

// The page key of a scratch row: note number, "_", group number from 1.
QString pageKey(const QString &djh, int group);
// Gives every scratch row its page key in iid order, six rows to a group, on the local database
// of `shownRows`, the editor's dataset of the rows, which is then reopened.
void groupPages(Query &shownRows);
// Groups the pages and fills both print tables from the scratch rows and the note's header
// (company header from the settings, each row's consignee from its waybill on the business
// database); the local writes run in one transaction.
void fillPrintTables(Connection &server, Query &shownRows, const DispatchNoteHeader &header);
// Loads the template, prepares it and shows the modal preview (printing there marks nothing).
void showPreview(QWidget *parent);
// Loads the template, prepares it and prints without a preview.
void printDirect(QWidget *parent);
// The report designer on the template.
void designReport(QWidget *parent);

} // namespace dispatchprint
