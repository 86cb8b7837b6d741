/*
 * Collects engine messages in two lists shared by the whole process, delivers them to receivers,
 * and turns engine error records into host messages. A report is filtered, stamped with the
 * current context, then appended to the current list or merged into its last record. When it is
 * unbuffered or fatal, that whole list is taken out under the lock and delivered after the lock is
 * released. Translation keeps no shared list and takes no lock: the code selects a bucket, the
 * bucket is searched for a row, and the row's format decides how each argument is read and shown.
 */
#include "engine/EngineMessages.h"

#include "platform/host/core/MessageWindow.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace engine_messages {

namespace {

// The position is the index SeverityName takes, and its range check follows the array's size, so a
// new name belongs at the end.
constexpr const char* kSeverityNames[] = {"Debug", "Warning", "Error", "System", "Fatal", "Information"};

// The error-code table, bucket by bucket; each bucket ends with a row of library 0. Only
// the rows known here are held; a code without a row has no host message.
constexpr ErrorCodeRow kBucket0[] = {
    {1, 7000, L"%4d"},
    {2, 7000, L"%2d"},
    {3, 7000, L"%2d"},
    {4, 7000, L"%19.3f%s"},
    {0, 0, nullptr},
};
// Shared by the buckets without rows. BucketRows counts until it meets library 0, so even an empty
// bucket needs this row.
constexpr ErrorCodeRow kEmptyBucket[] = {{0, 0, nullptr}};

// Indexed by the result of ErrorBucket, so the order is fixed. With rows in bucket 0 alone,
// FindErrorCode succeeds just for the codes 1 to 4.
constexpr const ErrorCodeRow* kBuckets[kBucketCount] = {
    kBucket0,     kEmptyBucket, kEmptyBucket, kEmptyBucket, kEmptyBucket, kEmptyBucket, kEmptyBucket, kEmptyBucket,
    kEmptyBucket, kEmptyBucket, kEmptyBucket, kEmptyBucket, kEmptyBucket, kEmptyBucket, kEmptyBucket,
};

// Each AddReceiver overload fills one function pointer and leaves the other null, which is how
// Report tells the two kinds apart.
struct Receiver {
    ArrayReceiver array = nullptr;
    TextReceiver text = nullptr;
    void* user = nullptr;
};

// The count rises with each append and does not fall when Report takes the records out: after
// three unbuffered reports the list holds 0 records and the count is 3. A merged continuation does
// not raise it.
struct MessageList {
    std::vector<EngineMessageRecord> records;
    std::size_t count = 0;
};

struct State {
    std::mutex mutex;
    ReportSettings settings;
    int context[3] = {0, 0, 0};
    std::vector<Receiver> receivers;
    MessageList lists[2];
    bool second = false;
    bool continueText = false;
    FatalHook fatal = nullptr;
    int fatalCount = 0;
};

// Built on first use, so a report made while other statics are still being initialized finds a
// ready state.
State& S()
{
    static State state;
    return state;
}

// The next raw argument of a kind, read only within the buffer.
class RawArguments {
public:
    // Keeps a reference to the buffer, so the record that owns it must outlive the reader.
    explicit RawArguments(const std::vector<std::uint8_t>& b) : m_b(b) {}
    bool Int(long long& v)
    {
        std::int32_t x;
        // The position never passes the end, so this subtraction cannot wrap. A failed read leaves
        // the position where it was.
        if (m_b.size() - m_pos < sizeof x) return false;
        // Values are packed one after the other without alignment, hence a copy instead of a cast
        // pointer.
        std::memcpy(&x, m_b.data() + m_pos, sizeof x);
        m_pos += sizeof x;
        v = x;
        return true;
    }
    bool Real(double& v)
    {
        if (m_b.size() - m_pos < sizeof v) return false;
        std::memcpy(&v, m_b.data() + m_pos, sizeof v);
        m_pos += sizeof v;
        return true;
    }
    bool Text(std::string& v)
    {
        const void* end = std::memchr(m_b.data() + m_pos, 0, m_b.size() - m_pos);
        if (!end) return false; // an unterminated text is a missing argument
        std::size_t n = static_cast<const std::uint8_t*>(end) - (m_b.data() + m_pos);
        v.assign(reinterpret_cast<const char*>(m_b.data() + m_pos), n);
        // Steps over the zero byte too: "abc" has length 3 and advances by 4. An empty text is
        // valid and advances by 1.
        m_pos += n + 1;
        return true;
    }

private:
    const std::vector<std::uint8_t>& m_b;
    std::size_t m_pos = 0;
};

enum class Want { kInteger, kText, kReal, kCharacter };

// The next argument as the piece wants it; false when the record has no more.
struct ArgumentSource {
    const EngineMessageRecord& record;
    RawArguments raw;
    std::size_t next = 0;

    bool Take(Want want, long long& integer, double& real, std::string& text)
    {
        // A raw buffer carries no types, so the wanted kind decides how many bytes are consumed,
        // and just the matching output is filled. A character occupies a full 32-bit integer.
        if (!record.hasArgumentList) {
            switch (want) {
            case Want::kInteger:
            case Want::kCharacter: return raw.Int(integer);
            case Want::kReal: return raw.Real(real);
            case Want::kText: return raw.Text(text);
            }
            return false;
        }
        if (next >= record.arguments.size()) return false;
        const EngineArgument& a = record.arguments[next++];
        // A listed argument is converted to all three forms because its type need not match the
        // format: 2.7 wanted as an integer gives 2, and the text "12ab" gives 12.
        switch (a.kind) {
        case EngineArgument::kInteger:
        case EngineArgument::kShort:
            integer = a.integer;
            real = static_cast<double>(a.integer);
            text = std::to_string(a.integer);
            break;
        case EngineArgument::kFloat:
        case EngineArgument::kDouble:
            real = a.real;
            integer = static_cast<long long>(a.real);
            text = AString::Format("%g", a.real).UTF8();
            break;
        case EngineArgument::kString:
            text = a.text;
            // A character is the text's first byte, or a space for an empty text; the unsigned
            // cast keeps bytes above 127 from turning negative.
            integer = want == Want::kCharacter ? (a.text.empty() ? ' ' : static_cast<unsigned char>(a.text[0]))
                                               : std::strtoll(a.text.c_str(), nullptr, 10);
            real = std::strtod(a.text.c_str(), nullptr);
            break;
        }
        return true;
    }
};

// Keeps a text argument on one line by replacing each newline or tab with a space; an empty text
// becomes a single space.
AString TextArgument(const std::string& text)
{
    if (text.empty()) return AString(L" ");
    AString s = AString::FromUTF8(text);
    for (wchar_t& c : s)
        if (c == L'\n' || c == L'\t') c = L' ';
    return s;
}

// Has nothing left to do, since Report has already raised the fatal count when it calls the hook.
void DefaultFatalHook() {}

} // namespace

const char* SeverityName(int index)
{
    return index >= 0 && index < static_cast<int>(std::size(kSeverityNames)) ? kSeverityNames[index] : "";
}

ReportSettings& Settings() { return S().settings; }

void SetEngineContext(int a, int b, int c)
{
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.context[0] = a;
    s.context[1] = b;
    s.context[2] = c;
}

// Receivers are called in the order they were added; duplicates are not detected, so one added
// twice is called twice.
void AddReceiver(ArrayReceiver receiver, void* user)
{
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.receivers.push_back(Receiver{receiver, nullptr, user});
}

void AddReceiver(TextReceiver receiver)
{
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.receivers.push_back(Receiver{nullptr, receiver, nullptr});
}

void ClearReceivers()
{
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.receivers.clear();
}

void UseSecondList(bool second)
{
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.second = second;
}

// Lasts for one merge, which turns it off again. A report that cannot merge, because the normal
// list is current or the second list is empty, leaves it on.
void SetContinue(bool on)
{
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.continueText = on;
}

std::size_t ListSize(bool second)
{
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.lists[second ? 1 : 0].records.size();
}

std::size_t ListCount(bool second)
{
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.lists[second ? 1 : 0].count;
}

// Also returns to the normal list; settings, context, receivers, fatal hook and fatal count stay
// as they are.
void ClearLists()
{
    State& s = S();
    std::lock_guard lock(s.mutex);
    for (MessageList& l : s.lists) l = MessageList();
    s.second = false;
    s.continueText = false;
}

void SetFatalHook(FatalHook hook)
{
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.fatal = hook;
}

int FatalCount()
{
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.fatalCount;
}

void EndProcessHook()
{
    std::fputs("aborting\n", stderr);
    std::fflush(stderr);
    // _exit runs no exit handlers and flushes no streams, so the open output streams are flushed
    // here first.
    std::fflush(nullptr);
    _exit(1);
}

void Report(int severity, const std::string& source, const std::string& text, int a, int b, int c)
{
    EngineMessageRecord r;
    r.severity = severity;
    r.source = source;
    r.text = text;
    r.values[0] = a;
    r.values[1] = b;
    r.values[2] = c;
    Report(std::move(r));
}

void Report(EngineMessageRecord record)
{
    State& s = S();
    std::vector<EngineMessageRecord> handed;
    std::vector<Receiver> receivers;
    FatalHook fatal = nullptr;
    bool isFatal = false;
    {
        std::lock_guard lock(s.mutex);
        // Both comparisons use the masked value. With the default mask 63 and threshold 16,
        // severity 0x08 is an ordinary message, while 0x10 and 0x20 are fatal.
        const int m = static_cast<int>(static_cast<unsigned>(record.severity) & s.settings.mask);
        if (m < s.settings.minimumLevel) return;
        for (int i = 0; i < 3; ++i) record.context[i] = s.context[i];
        MessageList& list = s.lists[s.second ? 1 : 0];
        if (s.second && !list.records.empty() && s.continueText) {
            // A merge takes over the text alone: the stored record keeps the severity, values and
            // context of its first report, while the fatal test below still uses the severity of
            // the new one.
            list.records.back().text += record.text;
            s.continueText = false;
        } else {
            list.records.push_back(std::move(record));
            ++list.count;
        }
        isFatal = m >= s.settings.fatalThreshold;
        // A fatal report empties the list even when buffered, so earlier records are delivered
        // with it, in order. Just the current list is taken, and with no receivers its records are
        // dropped.
        if (!s.settings.buffered || isFatal) {
            handed.swap(list.records);
            // A copy, so a receiver may add or clear receivers without disturbing the loop below.
            receivers = s.receivers;
        }
        if (isFatal) {
            ++s.fatalCount;
            fatal = s.fatal;
        }
    }
    // Receivers are called outside the lock: they may report again or call out.
    for (const Receiver& r : receivers) {
        if (r.array)
            r.array(r.user, handed);
        else if (r.text)
            for (const EngineMessageRecord& rec : handed) r.text(rec.text);
    }
    // Runs after delivery, so a hook that ends the process does not lose the message that caused
    // it.
    if (isFatal) (fatal ? fatal : DefaultFatalHook)();
}

int ErrorBucket(std::int32_t code)
{
    // Needed for -1, which would otherwise divide to 0 and fall into bucket 0.
    if (code == -1 || (code >= 0xE000 && code <= 0xFFFF)) return 14;
    switch (code / 10000) {
    case 0: return 0;
    case 2: return 1;
    case 100: return 2;
    case 101: return 3;
    case 300: return 4;
    case 600: return 5;
    case 803: return 6;
    case 900: return 7;
    case 901: return 8;
    case 902: return 9;
    case 903: return 10;
    case 904: return 11;
    case 905: return 12;
    case 906: return 13;
    }
    return 14;
}

int HostMessageNumber(std::int32_t code)
{
    if (code == -1) return -1;
    if (code >= 0xE000 && code <= 0xFFFF) return code;
    // Each bucket starts 4096 numbers after the one before. Code 1000005 is in bucket 2 and gives
    // 8192 + 5 = 8197.
    const int b = ErrorBucket(code) * 4096;
    const int c = code % 10000;
    // Remainders above 4000 are shifted down: code 25000 is in bucket 1 with remainder 5000 and
    // gives 4096 + 1000 = 5096. Bucket 6, which starts at 0x6000, shifts by 1000 instead, so
    // 8034500 gives 24576 + 3500 = 28076.
    if (c <= 4000) return b + c;
    if (b == 0x6000) return b + c - 1000;
    return b + c - 4000;
}

std::span<const ErrorCodeRow> BucketRows(int bucket)
{
    if (bucket < 0 || bucket >= kBucketCount) return {};
    const ErrorCodeRow* rows = kBuckets[bucket];
    std::size_t n = 0;
    while (rows[n].library != 0) ++n;
    return {rows, n};
}

// The returned row lies in a constant table and stays valid for the whole program.
const ErrorCodeRow* FindErrorCode(std::int32_t code)
{
    for (const ErrorCodeRow& row : BucketRows(ErrorBucket(code)))
        if (row.code == code) return &row;
    return nullptr;
}

// Without a row the output message is left untouched, and the callers fall back on their own text.
bool TranslateErrorRecord(const EngineMessageRecord& record, int severity, BrevixMessage& out)
{
    const ErrorCodeRow* row = FindErrorCode(record.errorCode);
    return row && TranslateErrorRecord(record, *row, severity, out);
}

bool TranslateErrorRecord(const EngineMessageRecord& record, const ErrorCodeRow& row, int severity,
                          BrevixMessage& out)
{
    out = BrevixMessage(severity, 6, HostMessageNumber(record.errorCode), row.library, 0,
                        AString::FromUTF8(record.errorText), AString());
    ArgumentSource source{record, RawArguments(record.rawArguments)};
    const std::wstring format = row.format ? row.format : L"";
    int number = 0;
    std::size_t pos = 0;
    // Splits the format at each percent sign: "%19.3f%s" gives an empty piece, then "19.3f" and
    // "s". After the last piece the position is set past the size, which ends the loop.
    while (pos <= format.size()) {
        std::size_t next = format.find(L'%', pos);
        std::wstring piece = format.substr(pos, next == std::wstring::npos ? std::wstring::npos : next - pos);
        pos = next == std::wstring::npos ? format.size() + 1 : next + 1;
        if (piece.empty()) continue;
        Want want;
        // The whole piece is searched, with d tested first, so plain words placed after a
        // conversion in a new row would take part in the choice.
        if (piece.find(L'd') != std::wstring::npos)
            want = Want::kInteger;
        else if (piece.find(L's') != std::wstring::npos)
            want = Want::kText;
        else if (piece.find_first_of(L"fgGeE") != std::wstring::npos)
            want = Want::kReal;
        else if (piece.find(L'c') != std::wstring::npos)
            want = Want::kCharacter;
        else
            continue;
        long long integer = 0;
        double real = 0;
        std::string text;
        if (!source.Take(want, integer, real, text)) break; // a missing argument ends it cleanly
        switch (want) {
        case Want::kInteger: out.AddArgument(static_cast<int>(integer), number); break;
        case Want::kText: out.AddArgument(TextArgument(text), number); break;
        case Want::kReal:
            // The percent sign lost in the split is put back, so "19.3f" formats the value as
            // "%19.3f". Integers are passed on as numbers, without their width.
            out.AddArgument(FloatValue(real, Units::kNoUnit).GetValueText(AString(L"%" + piece), false), number);
            break;
        case Want::kCharacter: out.AddArgument(AString(1, static_cast<wchar_t>(integer & 0xFF)), number); break;
        }
        // Counts only pieces that took an argument, so argument numbers run from 0 without gaps.
        ++number;
    }
    // Also reached when arguments ran out; the message then holds those added before the gap.
    return true;
}

int TextSeverity(int flags)
{
    // The fatal flag is tested first, so 0x28 gives 4 and not 1.
    if (flags & 0x20) return 4;
    if (flags & (0x10 | 0x08)) return 1;
    return 0;
}

int HostSeverity(int flags)
{
    return flags & (0x20 | 0x10 | 0x08) ? BrevixMessage::kError : BrevixMessage::kWarning;
}

BrevixMessage ErrorRecordMessage(const EngineMessageRecord& record)
{
    const int severity = HostSeverity(record.severity);
    BrevixMessage m;
    if (TranslateErrorRecord(record, severity, m)) return m;
    m = BrevixMessage(severity, 0, 0, 0, 6, AString::Format("simulator engine error %d", record.errorCode));
    // Without a row the values have no format: each shows as it was given. A raw buffer
    // cannot be read without one and shows nothing.
    if (!record.hasArgumentList) return m;
    int number = 0;
    for (const EngineArgument& a : record.arguments) {
        switch (a.kind) {
        case EngineArgument::kInteger:
        case EngineArgument::kShort: m.AddArgument(AString::Format("%lld", a.integer), number); break;
        case EngineArgument::kFloat:
        case EngineArgument::kDouble: m.AddArgument(AString::Format("%g", a.real), number); break;
        case EngineArgument::kString: m.AddArgument(TextArgument(a.text), number); break;
        }
        ++number;
    }
    return m;
}

std::string RecordText(const EngineMessageRecord& record)
{
    BrevixMessage m;
    // Messages that are not errors never reach the translation, whatever their code field holds.
    if (!record.isError || !TranslateErrorRecord(record, TextSeverity(record.severity), m)) return record.text;
    static const MessageWindow builder;
    return builder.GetMessageText(m).UTF8();
}

} // namespace engine_messages
