#pragma once

class QWidget;

// Runs what the event loop holds, deferred deletes of closed windows included.
void settle();

// Shows the window as the operator's active one; fails the test with "<what> not active" when
// it does not become so.
void showActive(QWidget *window, const char *what = "screen");
