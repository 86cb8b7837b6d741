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

// The two steps of WriteAtomically, for files that are replaced as one: each is written
// aside first (Write), and put in place (PutInPlace) only when all are written. A file
// written and never put in place is removed when its Replacement goes.
class Replacement {
public:
    Replacement() = default;
    ~Replacement();
    Replacement(Replacement&& other) noexcept;
    Replacement& operator=(Replacement&& other) noexcept;
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // Writes the new file under a temporary name beside the target and flushes it to disk,
    // as WriteAtomically does; the target is untouched. False with `error` set as there.
    bool Write(const std::string& path, const PieceProducer& produce, std::string* error = nullptr,
               LinkAtPath links = LinkAtPath::kWriteThrough);
    // Whether a written file waits to be put in place.
    bool IsWritten() const { return !m_temp.empty(); }
    // Renames the written file over the target and flushes the folder; false with `error`
    // set ("<file>: <cause>"), the written file removed and the target as it was.
    bool PutInPlace(std::string* error = nullptr);
    // Removes the written file, if any.
    void Discard();

private:
    std::string m_temp;
    std::string m_target;
};

// Whether a file of that path can be replaced as WriteAtomically does: the temporary name
// it writes first must fit the folder's longest file name. False with `error` (when given)
// saying so.
bool FitsReplacement(const std::string& path, std::string* error = nullptr);

// The system's text for an errno value ("No space left on device").
std::string SystemCause(int err);

}  // namespace tabfile
