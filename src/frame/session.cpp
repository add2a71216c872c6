#include "frame/session.h"

QString CurrentOperatorCode;
QString CurrentOperatorId;
QString CurrentOperatorName;
QString CurrentOperatorStation;
bool LoginSucceeded = false;

static LoginEntry loginEntry;

void setLoginEntry(LoginEntry entry)
{
    loginEntry = std::move(entry);
}

void runLogin(QWidget *owner)
{
    if (loginEntry)
        loginEntry(owner);
}
