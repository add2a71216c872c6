#pragma once

// Wires every screen into the frame (its command registry and the login entry), the vehicle
// lookup into the list screens and every print dataset into the report layer.
void registerScreens();
