// Stand-in for the host environment's assertion reporter (ProcessAssertFailure_G and friends).
// A failed check is reported to an installable handler and execution goes on.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace brv {

// One failed check: the source (file name without extension, or the name the
// check site gives), the line and the text of the checked expression.
struct AssertReport {
    std::string source;
    int line = 0;
    std::string expression;
};

// What the handler wants done with later failures of the same kind.
enum class AssertAnswer {
    Continue,    // report this site again next time
    IgnoreSite,  // silence this site (source + line) from now on
    IgnoreAll,   // silence every assertion (IgnoreAllAsserts_G(true))
};

using AssertHandler = std::function<AssertAnswer(const AssertReport&)>;

// Installs a handler and returns the previous one. An empty handler restores the
// default, which writes the report to standard error and continues.
AssertHandler SetAssertHandler(AssertHandler handler);

// The failed checks the default handler has shown ("Assertion failed: ...") since the process
// began, and the text of the last one (empty before the first): a run that showed one is no
// success, whatever answer the code that checked gave.
size_t GetShownAssertCount();
std::string GetLastShownAssertText();

// Silences one site, and forgets every silenced site (for tests).
void SilenceAssertSite(const char* source, int line);
bool IsAssertSiteSilenced(const char* source, int line);
void ResetAssertSites();

// The file name of a path without its folders and extension ("a/b/DataBlock.cpp" -> "DataBlock").
std::string AssertSourceName(const char* path);

// Checks `ok`; on failure reports (source, line, text). Returns ok.
bool CheckAssert(bool ok, const char* source, int line, const char* expression);
// Report a failed check and answer false (the macros below call these only on failure);
// the AtPath form names the source by the file name of `path`.
bool FailAssert(const char* source, int line, const char* expression);
bool FailAssertAtPath(const char* path, int line, const char* expression);

// Collects every assertion reported while it lives (and passes nothing on);
// restores the previous handler when destroyed.
class ScopedAssertCapture {
public:
    ScopedAssertCapture();
    ~ScopedAssertCapture();
    ScopedAssertCapture(const ScopedAssertCapture&) = delete;
    ScopedAssertCapture& operator=(const ScopedAssertCapture&) = delete;

    const std::vector<AssertReport>& Reports() const { return reports_; }
    size_t Count() const { return reports_.size(); }
    // Number of reports whose expression equals `expression` (and source, when given).
    size_t Count(const std::string& expression, const std::string& source = std::string()) const;
    bool Has(const std::string& expression, const std::string& source = std::string()) const {
        return Count(expression, source) > 0;
    }
    void Clear() { reports_.clear(); }

private:
    std::vector<AssertReport> reports_;
    AssertHandler previous_;
};

}  // namespace brv

// Reports a failed check unless its site is silenced or all assertions are ignored.
void ProcessAssertFailure_G(const char* source, int line, const char* expression);
// Silences (true) or re-enables (false) every assertion.
void IgnoreAllAsserts_G(bool ignore = true);
bool AreAllAssertsIgnored_G();

// Module code checks with these; each evaluates to the truth of the condition so the
// caller can return its safe value:  if (!BRV_ASSERT(p)) return false;
// BRV_ASSERT names its source by the file name; the _SRC form names it explicitly
// and the _TEXT form also gives the reported expression text.
#define BRV_ASSERT(expr) (static_cast<bool>(expr) ? true : ::brv::FailAssertAtPath(__FILE__, __LINE__, #expr))
#define BRV_ASSERT_SRC(source, expr) (static_cast<bool>(expr) ? true : ::brv::FailAssert(source, __LINE__, #expr))
#define BRV_ASSERT_TEXT(source, expr, text) (static_cast<bool>(expr) ? true : ::brv::FailAssert(source, __LINE__, text))
// Reports a failure unconditionally with the given text (evaluates to false).
#define BRV_FAIL(source, text) ::brv::FailAssert(source, __LINE__, text)
