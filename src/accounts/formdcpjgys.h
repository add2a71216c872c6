#pragma once

#include "accounts/namelookup.h"

// "配件供应商查询": parts suppliers, found by name.
class TFormdcpjgys : public NameLookup
{
    Q_OBJECT
public:
    explicit TFormdcpjgys(QWidget *owner = nullptr);
};
