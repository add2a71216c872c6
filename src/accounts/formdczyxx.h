#pragma once

#include "common/lookupdialog.h"

class QTableView;
class SummaryModel;

// "摘要信息查询": the stored receipt summaries over the data module's qzy, found by their
// beginning. Besides choosing one, the operator corrects a text in place in the grid or deletes
// the highlighted summary with "删除". The editable grid `summaryGrid` (object name DBGrid1)
// stands in for the common read-only grid, which stays hidden.
class TFormdczyxx : public LookupDialog
{
    Q_OBJECT
public:
    explicit TFormdczyxx(QWidget *owner = nullptr);

    QLabel *Label2;       // (支持模糊查询)
    QPushButton *BitBtn3; // 删除
    QTableView *summaryGrid;

    void BitBtn3Click();

protected:
    void runSearch(Query &query, const QString &text) override;
    void showEvent(QShowEvent *event) override;

private:
    SummaryModel *m_model;
};
