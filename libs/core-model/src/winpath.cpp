/*
 * Splits Windows path strings into typed components and answers questions about them: the prefix,
 * whether the path is absolute, its parent, its file name, and equality or prefix matching.
 * win_path_prefix classifies the leading drive, UNC, device or verbatim form. parse then records
 * each component together with the byte offset where it ends, so win_path_parent can return a
 * slice of the input. Comparisons parse both inputs and walk their components in step. Every
 * returned view points into the caller's string and lives only as long as it does.
 */
#include "core_model/winpath.h"

#include "core_model/text.h"

namespace core_model {
namespace {

constexpr bool is_sep(char c) { return c == '\\' || c == '/'; }
constexpr bool is_alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The next name up to a separator, and what follows that separator.
std::pair<std::string_view, std::string_view> next_component(std::string_view s, bool verbatim) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Verbatim text splits only at a backslash, and the separator is dropped, so srv\share\x
        // gives "srv" and "share\x".
        if (verbatim ? s[i] == '\\' : is_sep(s[i])) return {s.substr(0, i), s.substr(i + 1)};
    }
    return {s, {}};
}

bool has_drive(std::string_view s) { return s.size() >= 2 && is_alpha(s[0]) && s[1] == ':'; }

struct Parsed {
    std::optional<WinPrefix> prefix;
    // True only when a separator character really follows the prefix, or starts a path with no
    // prefix; the implied root of UNC and device prefixes leaves it false.
    bool physical_root = false;
    std::vector<WinComponent> components;
    std::vector<std::size_t> ends;  // byte offset where each component ends, root separator included
};

// Worked example: C:\a\..\b yields Prefix "C:" ending at 2, RootDir "\" at 3, Normal "a" at 4,
// ParentDir ".." at 7 and Normal "b" at 9; ".." is kept and never resolved against the name before
// it.
Parsed parse(std::string_view path) {
    Parsed p;
    p.prefix = win_path_prefix(path);
    const bool verbatim = p.prefix && p.prefix->is_verbatim();
    const auto sep = [&](char c) { return verbatim ? c == '\\' : is_sep(c); };
    std::size_t pos = p.prefix ? p.prefix->text.size() : 0;
    if (p.prefix) {
        p.components.push_back({WinComponentKind::Prefix, p.prefix->text});
        p.ends.push_back(pos);
    }
    p.physical_root = pos < path.size() && sep(path[pos]);
    if (p.physical_root) {
        p.components.push_back({WinComponentKind::RootDir, path.substr(pos, 1)});
        p.ends.push_back(pos + 1);
        ++pos;
    } else if (p.prefix && p.prefix->kind != WinPrefixKind::Disk && !verbatim) {
        // UNC and device prefixes stand for a root even without a separator.
        p.components.push_back({WinComponentKind::RootDir, {}});
        p.ends.push_back(pos);
    }
    // Unlike physical_root, this also counts UNC, device and verbatim prefixes; it only decides
    // whether a leading "." survives.
    const bool has_root = p.physical_root || (p.prefix && p.prefix->kind != WinPrefixKind::Disk);
    bool first = true;
    while (pos < path.size()) {
        std::size_t end = pos;
        while (end < path.size() && !sep(path[end])) ++end;
        const std::string_view name = path.substr(pos, end - pos);
        if (name == ".." ) {
            p.components.push_back({WinComponentKind::ParentDir, name});
            p.ends.push_back(end);
        } else if (name == ".") {
            // Outside verbatim paths, "." is kept only as the first name of a rootless path, so
            // ./a keeps it while a/./b and \./a drop it.
            if (verbatim || (first && !has_root)) {
                p.components.push_back({WinComponentKind::CurDir, name});
                p.ends.push_back(end);
            }
        } else if (!name.empty()) {
            // Empty names from doubled or trailing separators are dropped, so a//b/ gives just "a"
            // and "b".
            p.components.push_back({WinComponentKind::Normal, name});
            p.ends.push_back(end);
        }
        first = false;
        pos = end + 1;
    }
    return p;
}

bool text_equal(std::string_view a, std::string_view b, bool fold) {
    return fold ? eq_ignore_ascii_case(a, b) : a == b;
}

// Kinds must match. Root, "." and ".." then match on kind alone, so a "/" root equals a "\" root
// or an empty implied one. Prefixes compare through the parsed WinPrefix, not through their text.
bool components_equal(const WinComponent& a, const WinComponent& b, const Parsed& pa, const Parsed& pb, bool fold) {
    if (a.kind != b.kind) return false;
    if (a.kind == WinComponentKind::RootDir || a.kind == WinComponentKind::CurDir ||
        a.kind == WinComponentKind::ParentDir)
        return true;
    if (a.kind == WinComponentKind::Normal) return text_equal(a.text, b.text, fold);
    const WinPrefix& x = *pa.prefix;
    const WinPrefix& y = *pb.prefix;
    if (x.kind != y.kind) return false;
    // Drive letters compare without regard to case even when fold is off; Disk and VerbatimDisk
    // never match each other because their kinds differ.
    if (x.kind == WinPrefixKind::Disk || x.kind == WinPrefixKind::VerbatimDisk)
        return ascii_upper(x.first[0]) == ascii_upper(y.first[0]);
    return text_equal(x.first, y.first, fold) && text_equal(x.second, y.second, fold);
}

// With whole set, the component counts must be equal; otherwise b may be shorter and must match
// the leading part of a by whole components, so C:\foo does not start with C:\fo.
bool leading_components_equal(std::string_view a, std::string_view b, bool fold, bool whole) {
    const Parsed pa = parse(a), pb = parse(b);
    if (whole ? pa.components.size() != pb.components.size() : pa.components.size() < pb.components.size())
        return false;
    for (std::size_t i = 0; i < pb.components.size(); ++i)
        if (!components_equal(pa.components[i], pb.components[i], pa, pb, fold)) return false;
    return true;
}

}  // namespace

std::optional<WinPrefix> win_path_prefix(std::string_view path) {
    if (path.size() >= 2 && is_sep(path[0]) && is_sep(path[1])) {
        const std::string_view rest = path.substr(2);
        // Verbatim paths mean something else when written with "/", so only "\\?\" counts.
        if (path.substr(0, 4) == "\\\\?\\") {
            const std::string_view after = path.substr(4);
            if (after.substr(0, 4) == "UNC\\") {
                const auto [server, tail] = next_component(after.substr(4), true);
                const auto [share, unused] = next_component(tail, true);
                // 8 is the length of \\?\UNC\; for \\?\UNC\srv\share\x that gives 8+3+1+5 = 17
                // bytes, "\\?\UNC\srv\share". With no share, only the server is taken.
                const std::size_t len = 8 + server.size() + (share.empty() ? 0 : 1 + share.size());
                return WinPrefix{WinPrefixKind::VerbatimUnc, path.substr(0, len), server, share};
            }
            // Only \\?\C: on its own or followed by a backslash is a verbatim disk; \\?\C:x falls
            // through to a plain verbatim name "C:x".
            if (has_drive(after) && (after.size() == 2 || after[2] == '\\'))
                return WinPrefix{WinPrefixKind::VerbatimDisk, path.substr(0, 6), after.substr(0, 1), {}};
            const auto [name, unused] = next_component(after, true);
            return WinPrefix{WinPrefixKind::Verbatim, path.substr(0, 4 + name.size()), name, {}};
        }
        if (rest.size() >= 2 && rest[0] == '.' && is_sep(rest[1])) {
            const auto [name, unused] = next_component(rest.substr(2), false);
            return WinPrefix{WinPrefixKind::DeviceNs, path.substr(0, 4 + name.size()), name, {}};
        }
        const auto [server, tail] = next_component(rest, false);
        const auto [share, unused] = next_component(tail, false);
        if (server.empty() || share.empty()) return std::nullopt;
        // 3 counts the two leading separators and the one between server and share, e.g.
        // \\srv\share is 3+3+5 = 11 bytes. \\srv alone returned nothing above, so parse reads its
        // separators as a root.
        return WinPrefix{WinPrefixKind::Unc, path.substr(0, 3 + server.size() + share.size()), server, share};
    }
    if (has_drive(path)) return WinPrefix{WinPrefixKind::Disk, path.substr(0, 2), path.substr(0, 1), {}};
    return std::nullopt;
}

std::vector<WinComponent> win_path_components(std::string_view path) { return parse(path).components; }

// Every non-disk prefix is absolute; a drive needs a root after it, so C:\x is absolute while C:x
// and \x are not.
bool win_path_is_absolute(std::string_view path) {
    const Parsed p = parse(path);
    if (!p.prefix) return false;
    return p.prefix->kind != WinPrefixKind::Disk || p.physical_root;
}

std::optional<std::string_view> win_path_parent(std::string_view path) {
    const Parsed p = parse(path);
    if (p.components.empty()) return std::nullopt;
    const WinComponentKind last = p.components.back().kind;
    if (last == WinComponentKind::Prefix || last == WinComponentKind::RootDir) return std::nullopt;
    if (p.components.size() == 1) return path.substr(0, 0);
    return path.substr(0, p.ends[p.ends.size() - 2]);
}

std::optional<std::string_view> win_path_file_name(std::string_view path) {
    const Parsed p = parse(path);
    if (p.components.empty() || p.components.back().kind != WinComponentKind::Normal) return std::nullopt;
    return p.components.back().text;
}

bool win_paths_equal(std::string_view a, std::string_view b) { return leading_components_equal(a, b, false, true); }

bool win_paths_equal_ignore_ascii_case(std::string_view a, std::string_view b) {
    return leading_components_equal(a, b, true, true);
}

bool win_path_starts_with(std::string_view path, std::string_view base, bool ignore_ascii_case) {
    return leading_components_equal(path, base, ignore_ascii_case, false);
}

}  // namespace core_model
