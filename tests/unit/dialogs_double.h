// Recording stand-ins for the message box and the banner, so menus run headless.
#pragma once
#include <string>
#include <vector>

struct DialogCall {
    std::string kind; // "alert" or "line"
    std::string title;
    std::string text;
    int choice;
    int enter_hint;
};
extern std::vector<DialogCall> dialog_calls;

// Puts the recorders in place of my_alert and line_alert; release_dialog_doubles undoes it.
void use_dialog_doubles();
void release_dialog_doubles();
