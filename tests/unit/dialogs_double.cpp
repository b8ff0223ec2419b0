// Stand-ins for ui/dialogs: record each call and answer at once.
#include "dialogs_double.h"

#include "ui/dialogs.h"
#include "ui/services.h"

// Swaps the alert and line_alert entries of the UI service table for recorders that append each
// call to dialog_calls and return 0 at once; releasing puts nullptr back in both and leaves the
// other services alone.
std::vector<DialogCall> dialog_calls;

static int record_alert(const char *func, const char *txt, int choice, int enter_hint)
{
    // A null text is recorded as an empty string.
    dialog_calls.push_back({"alert", func, txt ? txt : "", choice, enter_hint});
    return 0;
}

static void record_line(const char *txt) { dialog_calls.push_back({"line", "", txt, 0, 0}); }

void use_dialog_doubles()
{
    Tui_services s = ui_services();
    s.alert = record_alert;
    s.line_alert = record_line;
    set_ui_services(s);
}

void release_dialog_doubles()
{
    Tui_services s = ui_services();
    s.alert = nullptr;
    s.line_alert = nullptr;
    set_ui_services(s);
}
