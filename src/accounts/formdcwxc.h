#pragma once

#include "common/lookupdialog.h"

// "维修厂查询": repair shops over the data module's qty, found by name or pinyin initials.
class TFormdcwxc : public LookupDialog
{
    Q_OBJECT
public:
    explicit TFormdcwxc(QWidget *owner = nullptr);

protected:
    void runSearch(Query &query, const QString &text) override;
};
