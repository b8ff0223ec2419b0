// The C locale for one thread at a time: uselocale touches no other thread, so the ad
// thread keeps its form while the main thread's library changes the global locale.
#include "data/c_numbers.h"

static locale_t c_locale()
{
    // made once, never freed: the ad thread may still use it as the program ends
    static const locale_t c = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return c;
}

CNumbers::CNumbers() : previous_((locale_t)0)
{
    if (locale_t c = c_locale())
        previous_ = uselocale(c);
}

CNumbers::~CNumbers()
{
    if (previous_)
        uselocale(previous_);
}
