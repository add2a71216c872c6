#pragma once

#include "platform/error.h"
#include "platform/ui/prompter.h"

#include <QObject>
#include <exception>
#include <type_traits>
#include <utility>

namespace ui {

void showErrorOf(const std::exception_ptr &error);

// Runs one handler body: SilentAbort ends it quietly, any other error shows the standard error
// box. Returns false when the body did not complete.
template<typename F>
bool guarded(F &&body)
{
    try {
        std::forward<F>(body)();
        return true;
    } catch (const SilentAbort &) {
        return false;
    } catch (...) {
        showErrorOf(std::current_exception());
        return false;
    }
}

// connect() whose slot body runs guarded, so no exception ever crosses the event loop. The slot
// may take the signal's arguments or none of them.
template<typename Sender, typename Signal, typename Context, typename Slot>
QMetaObject::Connection connectGuarded(Sender *sender, Signal signal, Context *context, Slot slot)
{
    return QObject::connect(sender, signal, context, [context, slot](auto &&...args) {
        guarded([&] {
            if constexpr (std::is_member_function_pointer_v<Slot>) {
                if constexpr (std::is_invocable_v<Slot, Context *, decltype(args)...>)
                    (context->*slot)(args...);
                else
                    (context->*slot)();
            } else {
                if constexpr (std::is_invocable_v<Slot, decltype(args)...>)
                    slot(args...);
                else
                    slot();
            }
        });
    });
}

// Shows a message (plain, application title) and ends the action.
[[noreturn]] void refuse(const QString &text);
// The same with caption "提示" and an information icon.
[[noreturn]] void refuseNotice(const QString &text);

} // namespace ui
