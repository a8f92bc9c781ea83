// zel-helper: started elevated by zel-app for one administrator request over a named pipe.
#include <windows.h>

#include <string>
#include <vector>

#include "core_model/text.h"
#include "win/helper_main.h"

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        std::u16string_view arg(reinterpret_cast<const char16_t*>(argv[i]));
        arguments.push_back(core_model::utf16_to_utf8_lossy(arg));
    }
    return zel_helper::helper_main(arguments);
}
