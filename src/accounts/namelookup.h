#pragma once

#include "common/lookupdialog.h"

// The lookup of a name from one of the repair screens' master lists (repair shops, parts
// suppliers): one column of names over the data module's qty, chosen with "选择" (BitBtn2),
// left with "取消" (BitBtn3), searched with "查询" (BitBtn1). Each form gives its names, its
// column and its search.
class NameLookup : public LookupDialog
{
    Q_OBJECT
public:
    struct Description
    {
        QString formName;
        QString caption;
        QString prompt;
        QString field;
        QString title; // of the column
        LookupSearch search;
    };

protected:
    NameLookup(const Description &description, QWidget *owner);
};
