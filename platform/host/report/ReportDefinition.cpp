#include "platform/host/report/ReportDefinition.h"

#include "platform/host/design/Report.h"

namespace rep {

AString GetDomainName(int id)
{
    switch (id) {
    case kDomainTime: return AString(L"Time");
    case kDomainSpectral: return AString(L"Spectral");
    case kDomainSweep: return AString(L"Sweep");
    case kDomainIndex: return AString(L"Index");
    default: return GetCustomDomainName(id);
    }
}

}  // namespace rep
