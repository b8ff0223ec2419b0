// Stand-ins for ui/dialogs: record each call and answer at once.
#include "dialogs_double.h"

#include "ui/dialogs.h"

std::vector<DialogCall> dialog_calls;

int my_alert(const char *func, const char *txt, int choice, int enter_hint)
{
    dialog_calls.push_back({"alert", func, txt ? txt : "", choice, enter_hint});
    return 0;
}

void line_alert(const char *txt) { dialog_calls.push_back({"line", "", txt, 0, 0}); }
