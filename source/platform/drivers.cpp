// The four platform tables switched together.
#include "platform/drivers.h"

void use_null_platform()
{
    use_null_audio();
    use_null_window();
    use_null_input();
    use_null_clock();
}

void install_real_platform()
{
    install_real_audio();
    install_real_window();
    install_real_input();
    install_real_clock();
}
