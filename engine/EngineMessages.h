// The engine's message facility: engine messages with severities, a report function that
// filters and collects them and hands them to registered receivers, and the translation
// of an engine error record into a host message of the host's message library 7000.
// It uses only the host core, so the engine executable builds it too.
#pragma once

#include "platform/host/core/Message.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine_messages {

// Severity names by index: "Debug", "Warning", "Error", "System", "Fatal", "Information";
// empty for any other index.
const char* SeverityName(int index);

// One typed argument value of an error record.
struct EngineArgument {
    enum Kind { kInteger, kShort, kString, kFloat, kDouble };
    Kind kind = kInteger;
    long long integer = 0;
    double real = 0;
    std::string text;

    static EngineArgument Integer(long long v) { return EngineArgument{kInteger, v, 0, {}}; }
    static EngineArgument Short(short v) { return EngineArgument{kShort, v, 0, {}}; }
    static EngineArgument Text(std::string v) { return EngineArgument{kString, 0, 0, std::move(v)}; }
    static EngineArgument Float(float v) { return EngineArgument{kFloat, 0, v, {}}; }
    static EngineArgument Double(double v) { return EngineArgument{kDouble, 0, v, {}}; }
};

// One engine message. An error record also carries its code and its argument values,
// either as a typed list or as a raw buffer read by the code's argument format: a 32-bit
// integer for "d" and "c", an 8-byte double for "f", "g", "G", "e", "E", and a text ended
// by a zero byte for "s", each in the engine's byte order, one after the other.
struct EngineMessageRecord {
    int severity = 0; // bit flags: 0x20 fatal, 0x10 and 0x08 errors
    std::string source;
    std::string text;
    int values[3] = {0, 0, 0};  // from the report call
    int context[3] = {0, 0, 0}; // from the engine context current at the report
    bool isError = false;
    std::int32_t errorCode = 0;
    bool hasArgumentList = false;
    std::vector<EngineArgument> arguments;
    std::vector<std::uint8_t> rawArguments;
    std::string errorText;
};

// Module-wide report settings.
struct ReportSettings {
    unsigned mask = 63;
    int fatalThreshold = 16;
    int minimumLevel = 0;
    bool buffered = false;
};
ReportSettings& Settings();
// The engine context copied into every record reported from now on.
void SetEngineContext(int a, int b, int c);

// Receivers: one with a user pointer gets the collected records at once; one without
// gets each record's text in turn.
using ArrayReceiver = void (*)(void* user, std::span<const EngineMessageRecord> records);
using TextReceiver = void (*)(const std::string& text);
void AddReceiver(ArrayReceiver receiver, void* user);
void AddReceiver(TextReceiver receiver);
void ClearReceivers();

// The two lists: the normal one and the continuation one.
void UseSecondList(bool second);
// The next report into the second list extends its last record's text instead.
void SetContinue(bool on);
std::size_t ListSize(bool second);
std::size_t ListCount(bool second); // records ever appended
void ClearLists();

// What happens at the fatal threshold. Inside the module the default hook only counts:
// the host process is never ended by an engine message. The engine process installs a
// hook that writes "aborting" and ends itself.
using FatalHook = void (*)();
void SetFatalHook(FatalHook hook);
int FatalCount();
void EndProcessHook();

// Reports a message: filtered by the mask and the minimum level, appended to the current
// list, handed to the receivers unless buffered, and the fatal path at the threshold.
void Report(int severity, const std::string& source, const std::string& text, int a, int b, int c);
// The same for a record made by the caller (an error record).
void Report(EngineMessageRecord record);

// ---- Error codes ----

struct ErrorCodeRow {
    std::int32_t code;
    std::uint16_t library; // 7000 in every row; 0 ends a bucket
    const wchar_t* format;
};

inline constexpr int kBucketCount = 15;
// The bucket of a code (0-14).
int ErrorBucket(std::int32_t code);
// The host message number of a code (a 16-bit number; -1 for the code -1).
int HostMessageNumber(std::int32_t code);
// The row of a code in its bucket, or null.
const ErrorCodeRow* FindErrorCode(std::int32_t code);
// The rows of a bucket up to its end row.
std::span<const ErrorCodeRow> BucketRows(int bucket);

// The host message of an error record translated by a row: false when there is no row for
// the record's code. Arguments stop cleanly at the first one missing from the record.
bool TranslateErrorRecord(const EngineMessageRecord& record, int severity, BrevixMessage& out);
bool TranslateErrorRecord(const EngineMessageRecord& record, const ErrorCodeRow& row, int severity,
                          BrevixMessage& out);

// The severity a stored record's flags give its text: 4 for 0x20, 1 for 0x10 or 0x08, else 0.
int TextSeverity(int flags);
// The host message severity of a record's flags: an error for 0x20, 0x10 or 0x08, else a warning.
int HostSeverity(int flags);
// The host message of an error record, whether its code has a row or not: the translation
// (with the host severity of its flags) when there is a row; otherwise a plain text
// "simulator engine error CODE" with the record's argument values as its arguments, so that
// no engine error is lost for want of a row.
BrevixMessage ErrorRecordMessage(const EngineMessageRecord& record);
// A stored record as text: the translated message's text as the message window builds it,
// or the record's own text when it has no translation.
std::string RecordText(const EngineMessageRecord& record);

} // namespace engine_messages
