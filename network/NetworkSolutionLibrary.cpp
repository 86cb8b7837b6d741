// The network solution classes as the host's N-port data library reaches them: a stored
// solution block read into a solution of its kind, a solution stored, its port count.
#include "network/NetworkDataSolution.h"
#include "platform/host/nport/NportDataObject.h"

#include <cmath>

#include "network/CoSimulationExportVisitor.h"
#include "network/ComplexMatrix.h"
#include "network/NetworkData.h"

namespace {

// Whether every value of the matrices a point holds (not derives) is a finite number.
bool HoldsFiniteValues(CNetworkData& point)
{
    for (ComplexMatrix* m : {point.GetSMatrix(false), point.GetYMatrix(false), point.GetZMatrix(false)}) {
        if (m == nullptr) continue;
        const AComplex* v = m->Data();
        for (int i = 0; i < m->Rows() * m->Cols(); ++i)
            if (!std::isfinite(v[i].re) || !std::isfinite(v[i].im)) return false;
    }
    return true;
}

class NetworkSolutionLibrary : public INetworkSolutionLibrary {
public:
    std::shared_ptr<CNetworkDataSolution> ReadSolution(const io::CBlock& block, AString& error) const override
    {
        io::ReadError read = io::kReadMissing;
        std::shared_ptr<CNetworkDataSolution> solution(CreateNetworkSolution(block, &read));
        if (!solution) {
            AString type;
            const io::CBlock_named_value* v = block.FindValue(AString(L"ObjectType"));
            if (v) v->Value().Query(type);
            error = AString(L"Unknown ObjectType '") + type + AString(L"' of a network solution");
            return nullptr;
        }
        if (read != io::kReadOK) {
            error = AString(L"The network solution's data is damaged (a port, point or matrix does not read)");
            return nullptr;
        }
        if (solution->GetNumPorts() <= 0 || solution->GetNumFrequencies() <= 0) {
            error = AString(L"The network solution holds no ports or no frequency points");
            return nullptr;
        }
        // Every point of N-port data carries its S matrix, and a matrix the data hold is
        // numbers throughout: a point without one (or with only a matrix the data are not
        // read by) or a value that is no finite number is damage as much as a matrix that
        // does not read; its values would otherwise be made up.
        for (auto it = solution->DataPointsBegin(); it != solution->DataPointsEnd(); ++it)
            if (it->second->GetSMatrix(false) == nullptr || !HoldsFiniteValues(*it->second)) {
                error = AString(L"The network solution's data is damaged (a port, point or matrix does not read)");
                return nullptr;
            }
        // Network data is measured or solved at frequencies of zero and above.
        double low = 0.0, high = 0.0;
        solution->GetFrequencyRange(low, high);
        if (low < 0.0) {
            error = AString::Format(L"The network solution holds a negative frequency (%.17g Hz)", low);
            return nullptr;
        }
        // Two points a lookup cannot tell apart would report one's values for both.
        if (solution->FindIndistinctPoints(low, high)) {
            error = AString::Format(L"The network solution holds two points too close to tell apart (%.17g Hz and "
                                    L"%.17g Hz)",
                                    low, high);
            return nullptr;
        }
        return solution;
    }

    bool WriteSolution(CNetworkDataSolution& solution, io::CBlock& block) const override
    {
        return solution.Write(block, false);
    }

    int GetPortCount(const CNetworkDataSolution& solution) const override { return solution.GetNumPorts(); }

    std::shared_ptr<CNetworkDataSolution> UnpackSolution(const AString& packed, AString& error) const override
    {
        BSTR text = SysAllocStringLen(packed.data(), static_cast<unsigned>(packed.size()));
        std::shared_ptr<CNetworkDataSolution> solution(UnpackNetworkSolution(text));
        SysFreeString(text);
        if (!solution) {
            error = AString(L"the text holds no packed network solution");
            return nullptr;
        }
        if (solution->GetNumPorts() <= 0 || solution->GetNumFrequencies() <= 0) {
            error = AString(L"the packed network solution holds no ports or no frequency points");
            return nullptr;
        }
        return solution;
    }
};

const NetworkSolutionLibrary g_library;
const bool g_registered = (SetNetworkSolutionLibrary(&g_library), true);

}  // namespace
