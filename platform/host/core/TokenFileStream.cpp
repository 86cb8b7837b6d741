/*
 * Collects the output in memory and hands it to the file layer in one write at Close, so Seek
 * merely edits the pending buffer.
 */
#include "platform/host/core/TokenFileStream.h"

#include "platform/host/core/TabFile.h"

namespace io {

CToken_ostream::CToken_ostream(const LongFileName& file, int mode)
    : CAbstract_ostream((mode & kBinary) != 0), m_file(file), m_replaceLink((mode & kReplaceLink) != 0)
{
}

CToken_ostream::~CToken_ostream() = default;

void CToken_ostream::Seek(const CAbstract_stream_pos& pos)
{
    // An offset at or past the end changes nothing; the buffer is never padded.
    if (pos.Offset() < m_out.size())
        m_out.resize(pos.Offset());
}

bool CToken_ostream::Close()
{
    if (m_closed)
        return m_closeResult;
    // Set before the write, so a failed attempt also counts as closed.
    m_closed = true;
    m_closeResult = tabfile::WriteAtomically(m_file.NativePath(), m_out, &m_error,
                                             m_replaceLink ? tabfile::LinkAtPath::kReplace
                                                           : tabfile::LinkAtPath::kWriteThrough);
    return m_closeResult;
}

}  // namespace io
