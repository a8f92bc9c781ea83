#pragma once
// Which face of the toolkit's font database draws each installed font: the registry names fonts by
// display name and file, the toolkit by family, weight, stretch and style. Runs inside the Fonts
// load on a worker thread.
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ui/font_database.h"
#include "zel_app/page_snapshot.h"

namespace zel_app {

// Lower-cased file name (last path component) to the (file path, face) pairs of the database loaded
// from a file of that name, in database order. Built for one call.
using FacesByFile = std::unordered_map<std::string, std::vector<std::pair<std::string, const ui::FontFace*>>>;

// One descriptor (or none) per entry, in order, matched under the database's lock held for the
// whole call. The first form reads the process-wide database.
std::vector<std::optional<FontDescriptor>> load_font_families(const std::vector<win_api::FontEntry>& fonts);
std::vector<std::optional<FontDescriptor>> load_font_families(ui::FontDatabase& database,
                                                              const std::vector<win_api::FontEntry>& fonts);
FacesByFile faces_by_file(const std::vector<ui::FontFace>& faces);
std::vector<std::optional<FontDescriptor>> collect_font_families(const std::vector<win_api::FontEntry>& fonts,
                                                                 const FacesByFile& faces);
std::optional<FontDescriptor> font_family_list(const win_api::FontEntry& font, const FacesByFile& faces);
// The length in bytes of the longest lower-cased family name of the face that begins the
// lower-cased entry name; 0 when none does.
std::size_t font_face_matches(std::string_view lowered_name, const ui::FontFace& face);
// The process-wide copy of a family name: stored once, never freed.
const std::string& font_family_cache(std::string_view family);

}  // namespace zel_app
