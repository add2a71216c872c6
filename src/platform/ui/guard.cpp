/*
 * Turns a caught exception into the standard error box, and lets refuse and refuseNotice end an
 * action with SilentAbort, which guarded swallows without a second box.
 */
#include "platform/ui/guard.h"

#include <new>

namespace ui {

void showErrorOf(const std::exception_ptr &error)
{
    try {
        // The catch clauses are tried in order, so Error and bad_alloc get their own text ahead of
        // the generic case.
        std::rethrow_exception(error);
    } catch (const Error &e) {
        showError(e.message());
    } catch (const std::bad_alloc &) {
        showError(QStringLiteral("内存不足"));
    } catch (const std::exception &e) {
        showError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showError(QStringLiteral("未知错误"));
    }
}

void refuse(const QString &text)
{
    showMessage(text);
    throw SilentAbort{};
}

void refuseNotice(const QString &text)
{
    notice(text);
    throw SilentAbort{};
}

} // namespace ui
