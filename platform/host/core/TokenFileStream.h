// Token output streams on files: the written bytes replace the file when the stream is
// closed, through a temporary file beside it, so a write that fails or is abandoned
// leaves the old file as it was.
#pragma once

#include <cstddef>
#include <string>

#include "platform/host/core/LongFileName.h"
#include "platform/host/core/Token.h"

namespace io {

// Stand-in for the host's stream position.
// A byte offset in a stream; the default position is the start.
class CAbstract_stream_pos {
public:
    CAbstract_stream_pos() = default;
    explicit CAbstract_stream_pos(size_t offset) : m_offset(offset) {}
    size_t Offset() const { return m_offset; }

private:
    size_t m_offset = 0;
};

// Stand-in for the host's token output file stream.
// Tokens (or plain text after Format(false)) written to a file, which Close puts in place.
class CToken_ostream : public CAbstract_ostream {
public:
    // Open modes: kWriteText writes a text file anew, kBinary the binary encoding;
    // kReplaceLink replaces a symbolic link at the name with the file instead of writing the
    // file it points at.
    enum OpenMode { kBinary = 0x04, kWriteText = 0x20, kReplaceLink = 0x40 };

    CToken_ostream(const LongFileName& file, int mode);
    // Destroyed without Close the stream writes nothing: the file stays as it was.
    ~CToken_ostream() override;

    // Moves the write position to the offset; what was written after it is dropped.
    void Seek(const CAbstract_stream_pos& pos);
    // Replaces the file with the written bytes. False, with GetError() saying why, when
    // the file cannot be written; the old file is then unchanged. A second Close does
    // nothing and answers the first one's result.
    bool Close();
    bool IsClosed() const { return m_closed; }
    const std::string& GetError() const { return m_error; }

private:
    LongFileName m_file;
    bool m_replaceLink = false;
    bool m_closed = false;
    bool m_closeResult = false;
    std::string m_error;
};

}  // namespace io
