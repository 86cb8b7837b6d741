/*
 * Builds the array of option prototypes that option sets look names up in, and tells which options
 * hold frequencies. BuildTable allocates the prototypes through the Make functions, a static
 * inside AnalysisOptionTable owns them through PrototypeTable, and callers get pointers only. The
 * build runs during the module's static initialization, forced by a static pointer at the latest.
 * Prototypes point at the description arrays here, which live as long as the module and are not
 * freed.
 */
#include "setups/AnalysisOptionTable.h"

#include "platform/host/values/Units.h"

namespace {

// Descriptions; several options share one text, and the prototypes keep pointers to these.
const wchar_t kAbsoluteErrorToleranceForCurrent[] = L"Absolute error tolerance for current";
const wchar_t kRelativeErrorToleranceForVoltageAndCurrent[] = L"Relative error tolerance for voltage and current";
const wchar_t kLimitingStep[] = L"Limiting step";
// Shown for dc_gmin and hb_gmin, whose engine keys end in "alpha"; kBeta goes with the two gshunt
// options in the same way.
const wchar_t kAlpha[] = L"Alpha";
const wchar_t kBeta[] = L"Beta";
const wchar_t kMaximumIterations[] = L"Maximum iterations";
const wchar_t kMaximumContinuationIteration[] = L"Maximum continuation iteration";
const wchar_t kConvergence[] = L"Convergence";
const wchar_t kKrylovMaximumIterations[] = L"Krylov Maximum iterations";
const wchar_t kKrylovRestart[] = L"Krylov restart";
const wchar_t kContinuationStrategy[] = L"Continuation strategy";
const wchar_t kLocalTruncationErrorFactor[] = L"Local truncation error factor";
const wchar_t kCmin[] = L"CMIN";
const wchar_t kLinearSolverMaximumIterations[] = L"Linear solver maximum iterations";
const wchar_t kStronglyNonlinear[] = L"Strongly Nonlinear";
const wchar_t kPreconditioner[] = L"Preconditioner";
const wchar_t kChooseMemoryOverSpeed[] = L"Choose memory over speed";
const wchar_t kInitialGuess[] = L"Initial Guess";
const wchar_t kNumberOfCycles[] = L"Number of cycles";
const wchar_t kStopTime[] = L"Stop time";
const wchar_t kStop[] = L"Stop";
const wchar_t kStep[] = L"Step";
const wchar_t kContinuation[] = L"Continuation";
const wchar_t kMaxH[] = L"Max_h";
const wchar_t kExpandFrequenciesToPowerOf2[] = L"Expand frequencies to power of 2";
// Used by ts_reltol, while dc_reltol and hb_reltol show
// kRelativeErrorToleranceForVoltageAndCurrent; a change to one text does not reach the other.
const wchar_t kRelativeErrorToleranceForCurrent[] = L"Relative error tolerance for current";
const wchar_t kUpdateJacobianPeriod[] = L"Update Jacobian period";
const wchar_t kIntegrationMethod[] = L"Integration method";
const wchar_t kUseConvolutionForSElements[] = L"Use Convolution for S Elements";
const wchar_t kDeviceCleanup[] = L"Device Cleanup";
const wchar_t kMinimumResistance[] = L"Minimum Resistance";
const wchar_t kAutoSelectSolver[] = L"Auto Select Solver";
// Shown for osc_transient_numcyc; hb_fttrannumcycles has its own text, kNumberOfCycles.
const wchar_t kNumCycles[] = L"Num Cycles";
const wchar_t kFrequencyStart[] = L"Frequency Start";
const wchar_t kFrequencyStop[] = L"Frequency Stop";
const wchar_t kNumberOfSteps[] = L"Number of Steps";
const wchar_t kNonlinearMethod[] = L"Nonlinear Method";

// The prototypes, freed when the module is unloaded (every option set of the module refers
// to them, and all are gone by then).
struct PrototypeTable {
    // Filled in the order of the list in BuildTable. A list shorter than kAnalysisOptionCount
    // leaves null pointers at the end, which FindPrototype skips and delete ignores; a longer one
    // does not compile, so the count must change with the list.
    CAnalysisOptions::OptionValue* options[kAnalysisOptionCount];
    ~PrototypeTable()
    {
        // OptionValue has a virtual destructor, so each typed prototype is destroyed correctly
        // through the base pointer.
        for (CAnalysisOptions::OptionValue* option : options) delete option;
    }
};

// Each Make call returns a new object that the PrototypeTable then owns. The struct is constructed
// directly in the caller's static, without a copy in between, so its destructor runs once. It must
// not be copied elsewhere, because both copies would delete the same pointers.
PrototypeTable BuildTable()
{
    // An entry gives name, default, description, engine key and group. The Make function chosen
    // fixes the kind: hb_maxiter is an int, so setting it through the double form is refused. An
    // override of 30 for it is written as "hb.max_newton_iterations=30" when group 1 is asked for.
    // The two hb_poweroftwo options share one engine key and are told apart by groups 5 and 6.
    // Renaming an entry makes project items under the old name unknown, and changing its kind
    // changes which stored values fit.
    return PrototypeTable{{
        MakeRealOption(L"dc_abstol", 1e-9, kAbsoluteErrorToleranceForCurrent, L"dc.abstol", 0),
        MakeRealOption(L"dc_vntol", 5e-5, kAbsoluteErrorToleranceForCurrent, L"dc.vntol", 0),
        MakeRealOption(L"dc_reltol", 0.001, kRelativeErrorToleranceForVoltageAndCurrent, L"dc.reltol", 0),
        MakeRealOption(L"dc_limitstep", 0.3, kLimitingStep, L"dc.limiting_step", 0),
        MakeRealOption(L"dc_gmin", 1e-13, kAlpha, L"dc.alpha", 0),
        MakeRealOption(L"dc_gshunt", 1e-12, kBeta, L"dc.beta", 0),
        MakeIntOption(L"dc_maxiter", 200, kMaximumIterations, L"dc.max_newton_iterations", 0),
        MakeIntOption(L"dc_maxconiter", 500, kMaximumContinuationIteration, L"dc.max_continuation_iterations", 0),
        MakeIntOption(L"dc_convergence", -1, kConvergence, L"dc.conv", 0),
        MakeIntOption(L"dc_krylovmaxiter", 1, kKrylovMaximumIterations, L"dc.gmres_max_iterations", 0),
        MakeIntOption(L"dc_krylovrestart", 50, kKrylovRestart, L"dc.gmres_restart", 0),
        MakeIntOption(L"dc_contstrat", 1, kContinuationStrategy, L"dc.continuation_strategy", 0),
        MakeRealOption(L"hb_abstol", 1e-12, kAbsoluteErrorToleranceForCurrent, L"hb.abstol", 1),
        MakeRealOption(L"hb_vntol", 1e-7, kAbsoluteErrorToleranceForCurrent, L"hb.vntol", 1),
        MakeRealOption(L"hb_reltol", 0.001, kRelativeErrorToleranceForVoltageAndCurrent, L"hb.reltol", 1),
        MakeRealOption(L"hb_trtol", 7, kLocalTruncationErrorFactor, L"hb.trtol", 7),
        MakeRealOption(L"hb_limitstep", 0.3, kLimitingStep, L"hb.limiting_step", 1),
        MakeRealOption(L"hb_gmin", 1e-12, kAlpha, L"hb.alpha", 1),
        MakeRealOption(L"hb_gshunt", 0, kBeta, L"hb.beta", 1),
        MakeRealOption(L"hb_cmin", 0, kCmin, L"hb.cmin", 1),
        MakeIntOption(L"hb_maxiter", 20, kMaximumIterations, L"hb.max_newton_iterations", 1),
        MakeIntOption(L"hb_linsolvmaxiter", 100, kLinearSolverMaximumIterations, L"hb.max_linearsolver_iterations", 1),
        MakeIntOption(L"hb_stnonln", 0, kStronglyNonlinear, L"hb.strongly_nonlinear", 1),
        MakeIntOption(L"hb_preconditioner", 1, kPreconditioner, L"hb.preconditioner", 1),
        MakeBoolOption(L"hb_memoverspeed", false, kChooseMemoryOverSpeed, L"hb.memory_over_speed", 1),
        MakeKeyOption(L"hb_initguess", L"", kInitialGuess, L"hb.initial_guess", 1),
        MakeIntOption(L"hb_fttrannumcycles", 20, kNumberOfCycles, L"hb.initial_guess.fewer_tones_transient.tmax", 1),
        MakeIntOption(L"hb_stoptime", 0, kStopTime, L"hb.initial_guess.transient.tstop", 1),
        MakeIntOption(L"hb_stop", 0, kStop, L"hb.initial_guess.transient.tmax", 1),
        MakeRealOption(L"hb_tstoptime", 0, kStopTime, L"hb.initial_guess.transient.tstop", 1),
        MakeRealOption(L"hb_tstep", 0, kStep, L"hb.initial_guess.transient.tmax", 1),
        MakeRealOption(L"hb_ftstoptime", 0, kStopTime, L"hb.initial_guess.fewer_tones_transient.tstop", 1),
        MakeRealOption(L"hb_ftstep", 0, kStep, L"hb.initial_guess.fewer_tones_transient.tmax", 1),
        MakeKeyOption(L"hb_continuation", L"", kContinuation, L"hb.continuation", 1),
        MakeRealOption(L"hb_maxh", 5000, kMaxH, L"hb.continuation.pseudo_transient.max_h", 1),
        MakeBoolOption(L"hb_poweroftwo_single", true, kExpandFrequenciesToPowerOf2, L"hb.power_of_two_expansion", 5),
        MakeBoolOption(L"hb_poweroftwo_multi", false, kExpandFrequenciesToPowerOf2, L"hb.power_of_two_expansion", 6),
        MakeRealOption(L"ts_abstol", 1e-9, kAbsoluteErrorToleranceForCurrent, L"tran.abstol", 2),
        MakeRealOption(L"ts_vntol", 5e-5, kAbsoluteErrorToleranceForCurrent, L"tran.vntol", 2),
        MakeRealOption(L"ts_reltol", 0.001, kRelativeErrorToleranceForCurrent, L"tran.reltol", 2),
        MakeRealOption(L"ts_trtol", 7, kLocalTruncationErrorFactor, L"tran.trtol", 2),
        MakeIntOption(L"ts_maxiter", 10, kMaximumIterations, L"tran.max_newton_iterations", 2),
        MakeIntOption(L"ts_jacobper", 3, kUpdateJacobianPeriod, L"tran.update_jacobian_period", 2),
        MakeKeyOption(L"ts_intmethod", L"trapezoidal", kIntegrationMethod, L"method", 2),
        MakeBoolOption(L"ts_convolution", false, kUseConvolutionForSElements, L"s_element.convolution", 2),
        MakeBoolOption(L"gen_devclean", false, kDeviceCleanup, L"device_cleanup", 3),
        MakeRealOption(L"gen_resmin", 1e-5, kMinimumResistance, L"resmin", 3),
        MakeKeyOption(L"gen_autoselsolver", L"No", kAutoSelectSolver, L"auto_select_solver", 3),
        MakeKeyOption(L"osc_initial_guess", L"", kInitialGuess, L"osc.initial_guess", 4),
        MakeRealOption(L"osc_transient_stoptime", 0, kStopTime, L"osc.initial_guess.transient.tstop", 1),
        MakeRealOption(L"osc_transient_step", 0, kStep, L"osc.initial_guess.transient.tmax", 1),
        MakeIntOption(L"osc_transient_numcyc", 20, kNumCycles, L"osc.initial_guess.transient.tmax", 4),
        MakeValueOption(L"osc_freq_swp_start", Value(1e9, Units::kNoUnit), kFrequencyStart, L"osc.initial_guess.freq_sweep.start", 4),
        MakeValueOption(L"osc_freq_swp_end", Value(5e9, Units::kNoUnit), kFrequencyStop, L"osc.initial_guess.freq_sweep.stop", 4),
        MakeIntOption(L"osc_freq_swp_numsteps", 1000, kNumberOfSteps, L"osc.initial_guess.freq_sweep.num_steps", 4),
        MakeKeyOption(L"osc_nonlinear_method", L"", kNonlinearMethod, L"osc.nonlinear_method", 4),
        MakeIntOption(L"osc_result_as_ig", 0, kExpandFrequenciesToPowerOf2, L"osc.result_as_initial_guess", 4),
    }};
}

}  // namespace

// Sets keep the returned pointer without owning it, so the array has to stay at one address for as
// long as a set uses it.
CAnalysisOptions::OptionValue* const* AnalysisOptionTable()
{
    // Built by the first call and reused by later ones. Being local, it is ready even when another
    // static initializer asks before g_builtAtLoad is set, and the language runs the
    // initialization once even if threads arrive together.
    static const PrototypeTable table = BuildTable();
    // The slots are const but the prototypes behind them are not: a change made through one of
    // these pointers would alter the default for every set that uses this table.
    return table.options;
}

// Made when the module is loaded, before any design exists.
[[maybe_unused]] static CAnalysisOptions::OptionValue* const* const g_builtAtLoad = AnalysisOptionTable();

// SetValue passes this unit type to FaultOfKind before it stores a value, and StoredValueFault
// uses it to word its message. A new option with a unit must be added to the list here, because
// its table entry does not tell: both sweep bounds have defaults made with Units::kNoUnit.
int AnalysisOptionUnitType(const AString& name)
{
    static const wchar_t* const kFrequencies[] = {L"osc_freq_swp_start", L"osc_freq_swp_end"};
    // Case is ignored as in FindPrototype, so a name that is found there gets its unit here too:
    // "OSC_FREQ_SWP_END" gives Units::kFrequency.
    for (const wchar_t* option : kFrequencies)
        if (name.EqualsNoCase(AString(option)))
            return Units::kFrequency;
    // Also the answer for a name that is not in the table, since no prototype is looked up here.
    return Units::kAnyUnit;
}
