#pragma once

#include "common/lookupdialog.h"

// "客户信息查询": customers over the data module's qdckh, found by name or pinyin initials. It
// opens with the focus in its search box.
class TFormdckh : public LookupDialog
{
    Q_OBJECT
public:
    explicit TFormdckh(QWidget *owner = nullptr);
};
