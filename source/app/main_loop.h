// The menu phase of the program: the menus set up after start-up, the main menu loop
// with the screens it dispatches to, and the credits that end it.
#pragma once

// Greeting scroller, menu parameters and controls, the main menu's cursor.
void prepare_menus();
// From the menu music to the credits; the caller then shuts down.
void run_main_menu();
