#pragma once

class QuenlorApplication;

// Creates the settings, the main window and the data module in their order, runs the message
// loop, and writes the settings on every way out.
int runProgram(QuenlorApplication &application);
