#pragma once

class QIcon;

// The program's own icon (drawn by tools/make_icon.py), built into the program.
QIcon programIcon();
// Makes it the icon of every window that sets none of its own.
void setProgramIcon();
