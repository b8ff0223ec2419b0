// Numbers stored or reported as text always take the C locale's form: the library calls
// setlocale, and a decimal comma would run into the listing's own commas.
#pragma once
#include <locale.h>

// While it lives, this thread formats and reads numbers (printf, strtof, strptime) in the
// C locale, whatever the process's locale is or becomes.
class CNumbers {
public:
    CNumbers();
    ~CNumbers();
    CNumbers(const CNumbers &) = delete;
    CNumbers &operator=(const CNumbers &) = delete;

private:
    locale_t previous_;
};
