#include "engine/OrvelSolutionInterface.h"

namespace {

// The request cannot be served.
constexpr LONG kCannotServe = 1;

HRESULT Refuse(LONG* status)
{
    if (!status) return E_POINTER;
    *status = kCannotServe;
    return E_FAIL;
}

}  // namespace

HRESULT COrvelSolutionInterface::ExportComponentData(BSTR, BSTR, BSTR, BSTR, BSTR, BSTR, BSTR*, LONG* status)
{
    return Refuse(status);
}

HRESULT COrvelSolutionInterface::ResolveComponentKey(BSTR, BSTR, BSTR, BSTR*, LONG* status)
{
    return Refuse(status);
}
