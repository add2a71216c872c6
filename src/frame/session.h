#pragma once

#include <QString>
#include <functional>

class QWidget;

// The logged-in operator, set by the login; read directly by every screen.
extern QString CurrentOperatorCode;    // key of the grants
extern QString CurrentOperatorId;      // part of every document number
extern QString CurrentOperatorName;    // stamped on documents as czy
extern QString CurrentOperatorStation; // a dispatch station, or "所有" for all
extern bool LoginSucceeded;

// Runs the login dialog modally over the main window; the login screen installs itself here.
using LoginEntry = std::function<void(QWidget *owner)>;
void setLoginEntry(LoginEntry entry);
void runLogin(QWidget *owner);

// Tells the whole program to end: every running event loop returns, so a modal dialog that asks
// for it closes too, and the program body then frees the settings (which writes them). The
// program ends with exitCode, so that a script that started it can tell a start that stopped.
void TerminateProgram(int exitCode = 0);
bool programTerminating();
int programExitCode();
// Tests only: forgets an earlier TerminateProgram().
void resetProgramTermination();
