#pragma once

// Registers the waybill screens' commands with the frame ("Tformtydgl").
void registerWaybillScreens();
