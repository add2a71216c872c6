#pragma once

#include <QApplication>

// The program's application object. Handlers run guarded, so nothing should reach notify();
// what does is logged and counted (tests assert the count stays zero), never rethrown.
class QuenlorApplication : public QApplication
{
public:
    QuenlorApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
    static int escapedErrors();

    // Loads Qt's own Chinese translations so its dialogs speak Chinese.
    void loadTranslations();
};
