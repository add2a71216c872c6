#pragma once

#include "accounts/namelookup.h"

// "维修厂查询": repair shops, found by name or pinyin initials.
class TFormdcwxc : public NameLookup
{
    Q_OBJECT
public:
    explicit TFormdcwxc(QWidget *owner = nullptr);
};
