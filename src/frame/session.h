#pragma once

#include <QString>
#include <functional>

class QWidget;

// The logged-in operator, set by the login.
extern QString CurrentOperatorCode;
extern QString CurrentOperatorId;
extern QString CurrentOperatorName;
extern QString CurrentOperatorStation;
extern bool LoginSucceeded;

// Runs the login dialog modally over the main window; the login screen installs itself here.
using LoginEntry = std::function<void(QWidget *owner)>;
void setLoginEntry(LoginEntry entry);
void runLogin(QWidget *owner);
