#pragma once

#include "logistics/printbuffers.h"

#include <QString>
#include <optional>

class QWidget;
class TFormxzrk;

// The logistics print commands: the editor's "打印预览" and "报表设计" pop-up items, and the
// preview that the list's joint forms share with them.
namespace logisticsprint {

// Base names of the templates in report/ beside the program.
QString deliveryListTemplate(); // "sdgrk1": 物流发货清单
QString jointFormTemplate();    // "sdgrk3": 物流货运联单

// Loads the template, prepares the report from the print tables and shows it in the modal
// preview, whose print command marks the lines of `run` (see PreviewPrintAction). A missing
// or unusable template is reported with its file name and nothing is shown. The list passes
// its own default for collating copies and how it shows the marked lines again.
void showPrintPreview(const QString &templateName,
                      const PrintRun &run,
                      QWidget *parent,
                      std::optional<bool> defaultCollate = std::nullopt,
                      const std::function<void()> &showMarks = {});

// "打印物流发货清单": all scratch lines of the editor's bill, strdyhs lines to a group.
void printDeliveryList(TFormxzrk &editor);
// "打印物流货运联单(...)": the ticked scratch lines, three to a form; printing from the
// preview marks exactly those lines.
void printJointForms(TFormxzrk &editor);
// "物流发货清单报表设计" / "物流货运联单报表设计": the designer on the template, over whatever the
// last print left in the print tables.
void designReport(const QString &templateName, QWidget *parent);

} // namespace logisticsprint
