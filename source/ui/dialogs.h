// Modal message box and one-line banner shared by every screen.
#pragma once

// Returns -1 when the left button was last chosen, else 0. text may be null.
int my_alert(const char *func, const char *txt, int choice, int enter_hint);
// Draws a one-line banner over the darkened screen and returns at once.
void line_alert(const char *txt);
