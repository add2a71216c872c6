#pragma once

// Registers the loading-and-dispatch screens the main menu opens ("TFormfhdgl").
void registerDispatchScreens();
