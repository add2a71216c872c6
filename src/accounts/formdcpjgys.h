#pragma once

#include "common/lookupdialog.h"

// "配件供应商查询": parts suppliers over the data module's qty, found by name.
class TFormdcpjgys : public LookupDialog
{
    Q_OBJECT
public:
    explicit TFormdcpjgys(QWidget *owner = nullptr);

protected:
    void runSearch(Query &query, const QString &text) override;
};
