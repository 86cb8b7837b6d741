// The job script of the stand-in engine: a small text file, named to the engine by the
// host, whose steps a job runs in order (the engine does not simulate).
//
// One step per line; blanks separate words; "#" starts a comment; a word in double quotes
// may hold blanks and the escapes \" \\ \n \t \0 \xHH and \u{HEX}. Steps:
//   progress FRACTION [TEXT]            report progress
//   wait MILLISECONDS                   pause (a stop ends the pause)
//   message SEVERITY NUMBER [TEXT [ARGUMENT...]]
//                                       post a host message (severity warning, error, info or 0-2)
//   raw TEXT                            post a text unchanged, as a packed message
//   text SEVERITY NUMBER [TEXT [ARGUMENT...]]
//                                       ask the host for the message's text and log the reply
//   error CODE [flags=N] [VALUE...]     an engine error record turned into a host message;
//                                       values int:N short:N float:X double:X text:S, or plain
//                                       (a whole number is an int, another number a double,
//                                       anything else a text); flags default 8 (an error; 16
//                                       and up are fatal: the engine process ends)
//   copy FILE                           copy a file to the results path
//   truncate BYTES                      cut the results file to its first BYTES bytes
//   damage OFFSET [BYTE]                overwrite one byte of the results file (default: inverted)
//   export DESIGN COMPONENT SWEEPKIND USESWEEPKIND ASSIGNMENTS FREQUENCIES [binary]
//                                       ask for a linked component's network data, log the reply
//   resolve DESIGN COMPONENT ASSIGNMENTS
//                                       ask to resolve a linked component's key, log the reply
//   cosim VALUE                         a co-simulation notification
//   done STATUS | crash | hang          end the job: Done(STATUS); the process ends at once;
//                                       never call Done (calls are still answered)
//   after-stop done STATUS              once the job is stopped, call Done(STATUS) all the same
// A script without an end step ends with done 0.
#pragma once

#include "engine/EngineMessages.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine_tool {

struct ScriptStep {
    enum Kind {
        kProgress,
        kWait,
        kMessage,
        kRaw,
        kTextRequest,
        kError,
        kCopy,
        kTruncate,
        kDamage,
        kExport,
        kResolve,
        kCosim,
        kDone,
        kCrash,
        kHang,
    };
    Kind kind = kProgress;
    int line = 0;
    double fraction = 0;
    long long number = 0;  // milliseconds, severity, code, bytes, offset, value, status
    long long number2 = 0; // message number, byte value (-1: inverted), flags
    bool binary = false;
    std::vector<std::wstring> texts;
    std::vector<engine_messages::EngineArgument> arguments;
};

struct JobScript {
    std::vector<ScriptStep> steps;
    bool doneAfterStop = false;
    long long statusAfterStop = 0;
};

inline constexpr std::size_t kMaxScriptBytes = 1u << 20;
inline constexpr std::size_t kMaxScriptSteps = 10000;

// Parses a script; false with "line N: problem" in error when it is malformed.
bool ParseJobScript(std::string_view text, JobScript& script, std::string& error);

// A step as one line of the engine's log.
std::string DescribeStep(const ScriptStep& step);

} // namespace engine_tool
