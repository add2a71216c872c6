#pragma once

#include <QWidget>

// A screen that the main window opens as a child window. Its FormShow runs once, guarded, when
// the screen is first shown; a screen that belongs at ChildFormLeft/ChildFormTop calls
// MoveToChildOrigin there.
class ChildScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ChildScreen(QWidget *parent = nullptr);

protected:
    virtual void FormShow() {}
};
