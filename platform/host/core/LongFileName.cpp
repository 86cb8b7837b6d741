#include "platform/host/core/LongFileName.h"

#include <sys/stat.h>

namespace {

size_t LastSeparator(const AString& path) { return path.find_last_of(L"\\/"); }

}  // namespace

std::string LongFileName::NativePath() const
{
    std::string native = m_path.UTF8();
    for (char& c : native)
        if (c == '\\') c = '/';
    return native;
}

bool LongFileName::Exists() const
{
    if (m_path.empty()) return false;
    struct stat st;
    return ::stat(NativePath().c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

AString LongFileName::GetDirectory() const
{
    const size_t at = LastSeparator(m_path);
    return at == AString::npos ? AString() : AString(m_path.substr(0, at));
}

AString LongFileName::GetFileName() const
{
    const size_t at = LastSeparator(m_path);
    return at == AString::npos ? m_path : AString(m_path.substr(at + 1));
}
