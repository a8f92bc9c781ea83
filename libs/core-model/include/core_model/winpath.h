#pragma once
// Windows path parsing that behaves the same on Linux and Windows: prefixes (drive "C:", UNC
// "\\server\share", verbatim "\\?\", "\\?\C:", "\\?\UNC\server\share", device "\\.\name"), root,
// components, parent and comparison. Paths are UTF-8 (or WTF-8) text; separators are "\" and "/",
// except inside verbatim paths where only "\" separates.
#include <optional>
#include <string_view>
#include <vector>

namespace core_model {

enum class WinPrefixKind { Verbatim, VerbatimUnc, VerbatimDisk, DeviceNs, Unc, Disk };

struct WinPrefix {
    WinPrefixKind kind;
    std::string_view text;    // the prefix as written
    std::string_view first;   // drive letter, server, device or verbatim name
    std::string_view second;  // share (UNC forms), else empty
    bool is_verbatim() const {
        return kind == WinPrefixKind::Verbatim || kind == WinPrefixKind::VerbatimUnc ||
               kind == WinPrefixKind::VerbatimDisk;
    }
};

enum class WinComponentKind { Prefix, RootDir, CurDir, ParentDir, Normal };

struct WinComponent {
    WinComponentKind kind;
    std::string_view text;  // as written ("" for an implied root)
};

std::optional<WinPrefix> win_path_prefix(std::string_view path);
// Prefix, root, then the names; repeated separators and "." inside the path are dropped (a leading
// "." of a relative path, and "." in verbatim paths, are kept).
std::vector<WinComponent> win_path_components(std::string_view path);
// A UNC, verbatim or device prefix, or a drive followed by a separator ("C:\" yes; "C:", "C:x",
// "\x" and "x" no).
bool win_path_is_absolute(std::string_view path);
// The path without its last name (trailing separators dropped); nullopt when it ends at a prefix
// or root. "a" has the parent "".
std::optional<std::string_view> win_path_parent(std::string_view path);
std::optional<std::string_view> win_path_file_name(std::string_view path);

// Component-wise equality: drive letters compare without case, everything else exactly.
bool win_paths_equal(std::string_view a, std::string_view b);
// The same with every ASCII letter folded (how Windows names are compared by the shared model).
bool win_paths_equal_ignore_ascii_case(std::string_view a, std::string_view b);
// Whether `base`'s components are the leading components of `path`.
bool win_path_starts_with(std::string_view path, std::string_view base, bool ignore_ascii_case = false);

}  // namespace core_model
