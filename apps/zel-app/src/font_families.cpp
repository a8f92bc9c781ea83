// Matching installed fonts to faces of the toolkit's font database. Each entry looks only at the
// faces loaded from a file of its name, so the work grows with faces plus entries.
#include "zel_app/font_families.h"

#include <mutex>
#include <set>

#include "core_model/text.h"
#include "zel_app/personalize_view.h"

namespace zel_app {

namespace {

bool is_absolute_windows_path(std::string_view path) {
    auto separator = [](char c) { return c == '\\' || c == '/'; };
    // OR-ing with 0x20 lowers an ASCII letter. "C:\x" and "c:/x" count as absolute, while "C:x"
    // and "\\\x" do not.
    bool drive = path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' &&
                 separator(path[2]);
    // Two separators followed by a non-separator, as in "\\srv", count as UNC.
    bool unc = path.size() >= 3 && separator(path[0]) && separator(path[1]) && !separator(path[2]);
    return drive || unc;
}

}  // namespace

// Interns family names. Equal names return the same string, and the reference stays valid because
// set nodes don't move and the set is never destroyed. Calls are serialised by the mutex.
const std::string& font_family_cache(std::string_view family) {
    static std::mutex mutex;
    static auto* names = new std::set<std::string, std::less<>>();  // never freed: descriptors outlive reloads
    std::lock_guard lock(mutex);
    auto found = names->find(family);
    if (found == names->end()) found = names->emplace(family).first;
    return *found;
}

// The score is the length of the longest lowered family that prefixes the lowered font name, or 0
// if none does. For example, "arial bold" scored against "Arial" gives 5.
std::size_t font_face_matches(std::string_view lowered_name, const ui::FontFace& face) {
    std::size_t best = 0;
    for (const std::string& family : face.families) {
        std::string lowered = core_model::to_lower(family);
        if (lowered.size() > best && lowered_name.starts_with(lowered)) best = lowered.size();
    }
    return best;
}

// Faces without a path, or with an empty or non-UTF-8 file name, are skipped. The stored pointers
// point into faces, so the map must not outlive that vector.
FacesByFile faces_by_file(const std::vector<ui::FontFace>& faces) {
    FacesByFile map;
    for (const ui::FontFace& face : faces) {
        if (!face.path) continue;
        std::string_view name = path_file_name(*face.path);
        if (name.empty() || !core_model::is_valid_utf8(name)) continue;
        map[core_model::to_lower(name)].emplace_back(*face.path, &face);
    }
    return map;
}

std::optional<FontDescriptor> font_family_list(const win_api::FontEntry& font, const FacesByFile& faces) {
    std::string_view name = path_file_name(font.file);
    if (name.empty() || !core_model::is_valid_utf8(name)) return std::nullopt;
    auto found = faces.find(core_model::to_lower(name));
    if (found == faces.end()) return std::nullopt;
    bool absolute = is_absolute_windows_path(font.file);
    std::string lowered_name = core_model::to_lower(font.name);
    const ui::FontFace* chosen = nullptr;
    std::size_t best = 0;
    for (const auto& [path, face] : found->second) {
        // An absolute font path must equal the face's path, ignoring ASCII case. A relative one
        // accepts any face with that file name.
        if (absolute && !core_model::eq_ignore_ascii_case(path, font.file)) continue;
        std::size_t score = font_face_matches(lowered_name, *face);
        // Equal scores: the later face in database order wins.
        if (!chosen || score >= best) {
            chosen = face;
            best = score;
        }
    }
    // Even a score of 0 can be chosen. If the chosen face has no family, the result is empty, even
    // when another candidate had families.
    if (!chosen || chosen->families.empty()) return std::nullopt;
    FontDescriptor descriptor;
    descriptor.family = font_family_cache(chosen->families.front());
    descriptor.weight = ui::weight_step(chosen->weight);
    descriptor.stretch = static_cast<std::uint8_t>(chosen->stretch);
    descriptor.style = static_cast<std::uint8_t>(chosen->style);
    return descriptor;
}

// Yields one entry per font in input order, empty where no face matched.
std::vector<std::optional<FontDescriptor>> collect_font_families(const std::vector<win_api::FontEntry>& fonts,
                                                                 const FacesByFile& faces) {
    std::vector<std::optional<FontDescriptor>> out;
    out.reserve(fonts.size());
    for (const auto& font : fonts) out.push_back(font_family_list(font, faces));
    return out;
}

std::vector<std::optional<FontDescriptor>> load_font_families(ui::FontDatabase& database,
                                                              const std::vector<win_api::FontEntry>& fonts) {
    // The database lock is held for the whole match; the name cache takes its own lock inside it.
    return database.read([&](const std::vector<ui::FontFace>& faces) {
        // The map is built and used inside read, while the face pointers it holds are still valid.
        return collect_font_families(fonts, faces_by_file(faces));
    });
}

std::vector<std::optional<FontDescriptor>> load_font_families(const std::vector<win_api::FontEntry>& fonts) {
    // Uses the toolkit's global font database.
    return load_font_families(ui::font_database(), fonts);
}

}  // namespace zel_app
