#include "frame/session.h"

#include <QCoreApplication>
#include <QThread>

QString CurrentOperatorCode = QStringLiteral("admin");
QString CurrentOperatorId = QStringLiteral("001");
QString CurrentOperatorName;
QString CurrentOperatorStation;
bool LoginSucceeded = false;

static LoginEntry loginEntry;
static bool terminating = false;
static int terminationCode = 0;

void setLoginEntry(LoginEntry entry)
{
    loginEntry = std::move(entry);
}

void runLogin(QWidget *owner)
{
    if (loginEntry)
        loginEntry(owner);
}

void TerminateProgram(int exitCode)
{
    terminating = true;
    terminationCode = exitCode;
    // Outside a running loop (start-up before exec, tests) exit() would only be remembered and
    // make the next loop return at once; the flag is what the callers look at there.
    if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(exitCode);
}

bool programTerminating()
{
    return terminating;
}

int programExitCode()
{
    return terminating ? terminationCode : 0;
}

void resetProgramTermination()
{
    terminating = false;
    terminationCode = 0;
}
