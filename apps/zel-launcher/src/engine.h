#pragma once
// Query parsing and text matching of the launcher: how the raw text of the search box becomes a
// query, and how one candidate text scores against it. Everything here is a pure function.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zel_launcher {

enum class SearchScope { Apps, Files, Windows, Settings };

std::string_view scope_name(SearchScope scope);

struct ParsedQuery {
  std::string text;       // rest, lower-cased: what match_score compares
  std::string mru_query;  // normalize_mru_query of the whole raw text, scope included
  std::string_view rest;  // trimmed raw text without the scope prefix, as typed (points into the raw text)
  std::optional<SearchScope> scope;
  bool file_like = false;
};

// Recognises an "apps:", "files:", "windows:" or "settings:" prefix (ASCII case-insensitive).
// The rest is trimmed; both views point into `raw`.
std::pair<std::optional<SearchScope>, std::string_view> split_scope(std::string_view raw);
ParsedQuery parse_query(std::string_view raw);
bool looks_like_file_query(std::string_view rest, std::optional<SearchScope> scope);
// Words separated by single spaces, lower-cased; white space only gives "".
std::string normalize_mru_query(std::string_view raw);

// Pieces of `text` between its Unicode white space, empty pieces dropped.
std::vector<std::string_view> split_white_space(std::string_view text);

// Score of an already lower-cased candidate text against the query `text` of a ParsedQuery and its
// white-space separated tokens; nothing when it does not match. Allocates nothing.
std::optional<int> match_score(std::string_view candidate, std::string_view query,
                               const std::vector<std::string_view>& tokens);
std::optional<int> score_text(std::string_view query, std::string_view candidate);

// First character of every non-empty run of alphanumeric characters, in order.
std::u32string word_initials(std::string_view text);

}  // namespace zel_launcher
