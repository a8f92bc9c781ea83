#pragma once
// The build hands the tests Linux paths; under Wine the Linux root is drive Z:.
#include <string>

inline std::string windows_path(std::string path) {
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}
