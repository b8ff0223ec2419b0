// Opening a web link in the user's browser, and the hand cursor over a link.
#pragma once

// 1 for a link that starts "http://" or "https://" (any case) and holds no blank or
// control character: nothing else from the listing is handed to the desktop.
int is_openable_link(const char *url);

// Logs " calling '%s'" and starts "xdg-open" with the link as its one argument (no shell);
// the child is reaped in the background. A refused link or a missing xdg-open only logs.
void open_web_browser(const char *pURL);

// The window's cursor: the system's hand when 1, its arrow when 0. Only under X11.
void platform_set_hand_cursor(int hand);
