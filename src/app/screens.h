#pragma once

// Wires every screen into the frame (its command registry and the login entry).
void registerScreens();

// Registers the datasets the report templates name, from the areas that fill their print tables.
void registerPrintDatasets();
