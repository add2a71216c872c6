#pragma once

// Wires every screen into the frame (its command registry and the login entry) and every print
// dataset into the report layer.
void registerScreens();
