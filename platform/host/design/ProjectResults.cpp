#include "platform/host/design/Project.h"

LongFileName IProject::GetResultsFolder() const
{
    const LongFileName file = GetFileName();
    if (file.IsEmpty()) return LongFileName();
    const AString& path = file.FilePath();
    const size_t name = path.find_last_of(L"\\/");
    const size_t dot = path.find_last_of(L'.');
    const bool hasExtension = dot != AString::npos && (name == AString::npos || dot > name + 1);
    const AString stem = hasExtension ? AString(path.substr(0, dot)) : path;
    return LongFileName(stem + L".results/");
}
