// zel-helper: started elevated by zel-app for one administrator request over a named pipe.
#include "win/helper_main.h"

int wmain(int, wchar_t**) {
    zel_helper::helper_main();
    return 0;
}
