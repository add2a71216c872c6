#pragma once

#include "platform/error.h"
#include "platform/sql/connection.h"
#include "platform/sql/query.h"

#include <QSemaphore>
#include <QThread>
#include <functional>
#include <memory>

// Another workstation writing in one plain transaction on its own connection, in a second
// thread: the first half runs, the transaction stays open a while (this workstation starts its
// own operation meanwhile), then the second half runs and it commits. Whatever that writer holds,
// the operation under test must wait its turn and find the other's work whole.
struct WriterElsewhere
{
    QSemaphore halfWay;
    QString error;
    std::unique_ptr<QThread> thread;

    void start(const ConnectionParams &params,
               std::function<void(Query &)> firstHalf,
               std::function<void(Query &)> secondHalf = {})
    {
        thread.reset(QThread::create([=] {
            try {
                Connection connection(QStringLiteral("elsewhere"));
                connection.open(params);
                Transaction transaction(connection);
                Query q(&connection, QStringLiteral("elsewhere"));
                firstHalf(q);
                halfWay.release();
                QThread::msleep(400);
                if (secondHalf)
                    secondHalf(q);
                transaction.commit();
            } catch (const Error &e) {
                error = e.message();
                halfWay.release();
            }
        }));
        thread->start();
        halfWay.acquire();
    }

    // True when the writer committed.
    bool finish() { return thread->wait(20000) && error.isEmpty(); }
};
