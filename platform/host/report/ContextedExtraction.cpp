/*
 * Works out the x step of a density request and finds a load request's extended information.
 */
#include "platform/host/report/ContextedExtraction.h"

double CSolutionDataDensity::GetStep() const
{
    // Written as a negation so that NaN also gives 0.
    if (!(density_ > 0)) return 0.0;
    // Limits 0 and 10, no span and density 5 give 2.
    const double width = span_ > 0 ? span_ : upper_ - lower_;
    return width > 0 ? width / density_ : 0.0;
}

PointsetExtendedLoadInfo* PointsetLoadRequest::GetExtendedLoadInfo() const
{
    if (!info_) return nullptr;
    if (auto* info = dynamic_cast<PointsetExtendedLoadInfo*>(info_.get())) return info;
    return static_cast<PointsetExtendedLoadInfo*>(info_->GetInterface(PointsetExtendedLoadInfo::kInterfaceID));
}
