#pragma once

// Wires every screen into the frame (its command registry and the login entry).
void registerScreens();
