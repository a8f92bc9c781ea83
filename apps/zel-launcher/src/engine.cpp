/*
 * Turns the search-box text into a ParsedQuery and scores candidate texts against it. parse_query
 * strips an optional scope prefix with split_scope, lower-cases the rest for matching, builds the
 * MRU key from the whole text, and asks looks_like_file_query whether it reads as a path or file
 * name. match_score ranks a lower-cased candidate in tiers, from exact equality through prefix and
 * word-segment matches down to plain containment. Within a tier it adds a share of the query
 * length in the candidate length. Segments are runs between non-alphanumeric characters, walked by
 * for_each_segment, which decodes UTF-8 in place.
 */
#include "engine.h"

#include <algorithm>

#include "core_model/text.h"

namespace zel_launcher {
namespace {

using core_model::decode_utf8_at;

constexpr bool ascii_alnum(unsigned char b) {
  return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// Calls f(start, end) for every segment (runs between non-alphanumeric characters, empty ones
// included) until f returns true; returns whether it did. Decodes in place, allocates nothing.
template <class F>
bool for_each_segment(std::string_view text, F&& f) {
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto b = static_cast<unsigned char>(text[pos]);
    std::size_t next = pos + 1;
    bool alnum;
    // A non-ASCII lead byte is decoded as one code point and next skips all of its bytes, so a
    // multi-byte letter never splits a segment.
    if (b < 0x80) {
      alnum = ascii_alnum(b);
    } else {
      next = pos;
      alnum = core_model::is_alphanumeric(decode_utf8_at(text, next));
    }
    // Each separator ends a segment, so 'a--b' gives 'a', '' and 'b'; the last segment is reported
    // after the loop.
    if (!alnum) {
      if (f(start, pos)) return true;
      start = next;
    }
    pos = next;
  }
  return f(start, text.size());
}

bool is_scope_char_match(std::string_view typed, std::string_view name) {
  return core_model::eq_ignore_ascii_case(typed, name);
}

// Integer share of the query length in the candidate length, as the score families add it.
int share(int weight, std::size_t q, std::size_t t) {
  // Widened to 64 bits so weight * q cannot overflow. The caller has already rejected an empty
  // text, so t is non-zero. share(30, 3, 9) is 10.
  return static_cast<int>(static_cast<std::uint64_t>(weight) * q / t);
}

// The query's byte length with every run of white space counted as its first blank alone, so that
// padding a query with blanks cannot lift a partial match; a single blank keeps its own UTF-8
// length (U+3000 counts three bytes).
std::size_t blank_runs_once_length(std::string_view query) {
  std::size_t length = 0;
  bool in_run = false;
  for (std::size_t pos = 0; pos < query.size();) {
    const std::size_t start = pos;
    const char32_t c = decode_utf8_at(query, pos);
    const bool blank = core_model::is_white_space(c);
    // Only the first blank of a run adds its bytes: 'a   b' counts 3.
    if (!blank || !in_run) length += pos - start;
    in_run = blank;
  }
  return length;
}

}  // namespace

std::string_view scope_name(SearchScope scope) {
  switch (scope) {
    case SearchScope::Apps: return "apps";
    case SearchScope::Files: return "files";
    case SearchScope::Windows: return "windows";
    case SearchScope::Settings: return "settings";
  }
  // Reached only for a value outside the four enumerators.
  return {};
}

std::pair<std::optional<SearchScope>, std::string_view> split_scope(std::string_view raw) {
  const std::string_view s = core_model::trim(raw);
  const std::size_t colon = s.find(':');
  std::optional<SearchScope> scope;
  for (SearchScope candidate :
       {SearchScope::Apps, SearchScope::Files, SearchScope::Windows, SearchScope::Settings}) {
    const std::string_view name = scope_name(candidate);
    // The scope word must end exactly at the first colon. 'Apps: chrome' gives Apps and 'chrome'.
    // 'apps :x' and 'appsx:y' keep no scope and return the whole trimmed text.
    if (colon == name.size() && is_scope_char_match(s.substr(0, colon), name)) scope = candidate;
  }
  if (!scope) return {std::nullopt, s};
  return {scope, core_model::trim(s.substr(colon + 1))};
}

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  std::size_t start = 0;
  while (pos < text.size()) {
    std::size_t next = pos;
    const char32_t c = decode_utf8_at(text, next);
    if (core_model::is_white_space(c)) {
      // Leading or repeated blanks leave pos == start, so no empty piece is added.
      if (pos > start) out.push_back(text.substr(start, pos - start));
      start = next;
    }
    pos = next;
  }
  if (text.size() > start) out.push_back(text.substr(start));
  return out;
}

std::string normalize_mru_query(std::string_view raw) {
  std::string joined;
  for (std::string_view word : split_white_space(raw)) {
    if (!joined.empty()) joined += ' ';
    joined += word;
  }
  return core_model::to_lower(joined);
}

bool looks_like_file_query(std::string_view rest, std::optional<SearchScope> scope) {
  auto [inner_scope, t] = split_scope(rest);
  // A scope given by the caller wins. Otherwise a prefix inside rest decides.
  if (!scope) scope = inner_scope;
  while (!t.empty() && t.front() == '"') t.remove_prefix(1);
  while (!t.empty() && t.back() == '"') t.remove_suffix(1);
  if (scope == SearchScope::Files) return true;
  if (t.find_first_of("/\\") != std::string_view::npos) return true;
  if (t.size() >= 2 && t[1] == ':' &&
      ((t[0] >= 'a' && t[0] <= 'z') || (t[0] >= 'A' && t[0] <= 'Z')))
    return true;
  const auto words = split_white_space(t);
  if (words.empty()) return false;
  const std::string_view last = words.back();
  // The last word's extension must be 1 to 6 ASCII letters or digits with at least one letter:
  // 'report.pdf' and 'v1.2b' qualify, '3.14' and 'a.' do not.
  const std::size_t dot = last.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view ext = last.substr(dot + 1);
  if (ext.empty() || ext.size() > 6) return false;
  bool letter = false;
  for (char c : ext) {
    const auto b = static_cast<unsigned char>(c);
    if (!ascii_alnum(b)) return false;
    letter = letter || !(b >= '0' && b <= '9');
  }
  return letter;
}

ParsedQuery parse_query(std::string_view raw) {
  ParsedQuery q;
  auto [scope, rest] = split_scope(raw);
  q.scope = scope;
  q.rest = rest;
  q.text = core_model::to_lower(rest);
  q.mru_query = normalize_mru_query(raw);
  q.file_like = looks_like_file_query(rest, scope);
  return q;
}

std::optional<int> match_score(std::string_view text, std::string_view query,
                               const std::vector<std::string_view>& tokens) {
  if (text.empty() || query.empty()) return std::nullopt;
  // Every family needs the query, or (with several tokens) each token, inside the text: most
  // candidates leave here.
  if (tokens.size() > 1) {
    for (std::string_view token : tokens)
      if (text.find(token) == std::string_view::npos) return std::nullopt;
  } else if (text.find(query) == std::string_view::npos) {
    return std::nullopt;
  }
  const std::size_t q = query.size();
  const std::size_t t = text.size();
  // Against 'visual studio code', the full text scores 300 and 'vis' scores 240 + 30*3/18 = 245.
  if (text == query) return 300;
  if (text.starts_with(query)) return 240 + share(30, q, t);

  bool segment_prefix = false;
  // Stops at the first segment equal to the query, as 'code' scores 210 + 6 = 216. The same pass
  // notes whether any segment starts with the query.
  const bool segment_equal = for_each_segment(text, [&](std::size_t b, std::size_t e) {
    const std::string_view seg = text.substr(b, e - b);
    if (seg == query) return true;
    if (!seg.empty() && seg.starts_with(query)) segment_prefix = true;
    return false;
  });
  if (segment_equal) return 210 + share(30, q, t);

  if (tokens.size() > 1) {
    const bool all_prefix = std::all_of(tokens.begin(), tokens.end(), [&](std::string_view token) {
      return for_each_segment(text, [&](std::size_t b, std::size_t e) {
        const std::string_view seg = text.substr(b, e - b);
        return !seg.empty() && seg.starts_with(token);
      });
    });
    // Each token must begin some segment: 'vi co' scores 190 + 20*5/18 = 195 against 'visual
    // studio code'.
    if (all_prefix) return 190 + share(20, blank_runs_once_length(query), t);
  }
  // 'stu' against 'visual studio code' scores 175 + 25*3/18 = 179.
  if (segment_prefix) return 175 + share(25, q, t);
  if (tokens.size() > 1) return 135;  // every token is contained (checked above)
  return 110;                         // the query is contained (checked above)
}

std::optional<int> score_text(std::string_view query, std::string_view candidate) {
  // Splits the query on every call, so unlike match_score it allocates.
  return match_score(candidate, query, split_white_space(query));
}

std::u32string word_initials(std::string_view text) {
  std::u32string out;
  for_each_segment(text, [&](std::size_t b, std::size_t e) {
    // Empty segments between adjacent separators give no initial: 'visual studio code' gives
    // U"vsc".
    if (e > b) {
      std::size_t pos = b;
      out.push_back(decode_utf8_at(text, pos));
    }
    return false;
  });
  return out;
}

}  // namespace zel_launcher
