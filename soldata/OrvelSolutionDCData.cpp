/*
 * Builds the data object of DC and operating-point analyses from two base-class steps and
 * registers makers for ten analysis type names. The registration runs while this file's statics
 * are initialised, and OrvelSolutionData::Load later finds the makers by type name.
 */
#include "soldata/OrvelSolutionDCData.h"

#include "setups/AnalysisKind.h"
#include "soldata/OrvelSolutionACData.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionEnvelopeData.h"
#include "soldata/OrvelSolutionHBData.h"
#include "soldata/OrvelSolutionLNAData.h"
#include "soldata/OrvelSolutionOscData.h"
#include "soldata/OrvelSolutionTVNoiseData.h"
#include "soldata/OrvelSolutionTranData.h"

OrvelSolutionDCData::OrvelSolutionDCData(int analysisIndex, orvel::sdf_reader_interface* reader)
    : OrvelSolutionBaseData(analysisIndex, reader, kAnalysisDC)
{
    // Load selects the analysis in the reader before it calls the maker, so both steps read the
    // right one. An exception from either leaves the constructor and makes Load record the
    // analysis as unreadable.
    OrvelSolutionBaseData::BuildQuantityLists();
    OrvelSolutionBaseData::LoadSweeps();
}

OrvelSolutionDCData::~OrvelSolutionDCData() = default;

OrvelSolutionBaseData* OrvelSolutionDCData::Create(int analysisIndex, orvel::sdf_reader_interface* reader)
{
    // The caller owns the object; Load puts it straight into a unique_ptr.
    return new OrvelSolutionDCData(analysisIndex, reader);
}

namespace {

// Load's rows for the analyses of this folder.
const bool kRegistered = [] {
    RegisterSolutionDataClass("DC", &OrvelSolutionDCData::Create);
    RegisterSolutionDataClass("OP", &OrvelSolutionDCData::Create);
    RegisterSolutionDataClass("TRAN", &OrvelSolutionTranData::Create);
    RegisterSolutionDataClass("AC", &OrvelSolutionACData::Create);
    RegisterSolutionDataClass("LNA", &OrvelSolutionLNAData::Create);
    RegisterSolutionDataClass("HB", &OrvelSolutionHBData::Create);
    RegisterSolutionDataClass("TV_NOISE", &OrvelSolutionTVNoiseData::Create);
    RegisterSolutionDataClass("PXF", &OrvelSolutionTVNoiseData::Create);
    RegisterSolutionDataClass("OSC", &OrvelSolutionOscData::Create);
    RegisterSolutionDataClass("ENVELOPE", &OrvelSolutionEnvelopeData::Create);
    return true;
}();

} // namespace
