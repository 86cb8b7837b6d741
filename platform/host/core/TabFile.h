// Line-and-tab text files for small settings stores: escaped UTF-8 fields separated by
// tabs, read whole under a size limit and written through a sibling temporary file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabfile {

// UTF-8 of `text` with tab, newline, carriage return and backslash escaped (\t \n \r \\).
std::string EscapeField(std::wstring_view text);

// Undoes EscapeField, giving the field's UTF-8 bytes; false for a lone backslash at the
// end or an unknown escape.
bool UnescapeField(std::string_view field, std::string& bytes);

// The tab-separated fields of one line (one field more than there are tabs).
std::vector<std::string> SplitTabs(std::string_view line);

enum class ReadStatus {
    kRead,
    kMissing,     // no such file (`bytes` is left as it was)
    kTooLarge,    // larger than the limit, or its size cannot be had
    kUnreadable,  // it cannot be opened
};

// Reads the whole file into `bytes` when it holds at most `maxBytes`.
ReadStatus ReadWhole(const std::string& path, std::uintmax_t maxBytes, std::string& bytes);

// Writes `bytes` to `path` + ".tmp" and moves that over `path`, so a failed write keeps
// the old file; false when either step fails.
bool WriteAtomically(const std::string& path, const std::string& bytes);

}  // namespace tabfile
