// Line-and-tab text files for small settings stores: escaped UTF-8 fields separated by
// tabs, read whole under a size limit and written through a temporary file beside it.
#pragma once

#include <cstdint>
#include <functional>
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
    kTooLarge,    // larger than the limit
    kUnreadable,  // it cannot be opened or read (a folder, no permission, ...)
};

// Reads the whole file into `bytes` when it holds at most `maxBytes`. When it cannot be
// read, `cause` (when given) says why ("Permission denied", "Is a directory", ...).
ReadStatus ReadWhole(const std::string& path, std::uintmax_t maxBytes, std::string& bytes,
                     std::string* cause = nullptr);

// What a write does with a symbolic link at the path it is given: write the file the link
// points at (a settings store or project kept elsewhere), or replace the link itself with
// the new file (a file the user names in a save dialog: what the link pointed at stays).
enum class LinkAtPath { kWriteThrough, kReplace };

// Replaces the file at `path` with `bytes` so that a failed write keeps the old file: the
// bytes go to a new temporary file, made exclusively under a unique name in the target's
// folder, flushed to disk and renamed over the target, then the folder is flushed. A link
// at the path is treated as `links` says; an existing file keeps its permission bits.
// False when any step fails, with `error` (when given) set to "<file>: <cause>"; the
// temporary file is then removed.
bool WriteAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr,
                     LinkAtPath links = LinkAtPath::kWriteThrough);
// The same with the bytes made piece by piece, so that a large file is never held whole:
// `produce` hands each piece, in order, to the writer it is given (which answers false when
// the piece could not be written) and answers whether all went well. When it answers false
// nothing is replaced and `error` is set to what it put in `cause`, or else to the cause
// of the failed write.
using PieceWriter = std::function<bool(std::string_view piece)>;
using PieceProducer = std::function<bool(const PieceWriter& write, std::string& cause)>;
bool WriteAtomically(const std::string& path, const PieceProducer& produce, std::string* error = nullptr,
                     LinkAtPath links = LinkAtPath::kWriteThrough);

// The system's text for an errno value ("No space left on device").
std::string SystemCause(int err);

}  // namespace tabfile
