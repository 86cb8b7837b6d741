/*
 * Turns failed checks into reports for one installable handler and lets the program go on. The
 * check helpers lead to ProcessAssertFailure_G, which drops the report if its site is silenced or
 * everything is ignored, and otherwise calls the handler, or DefaultHandler when none is
 * installed, and stores an answer that silences later failures. One state object behind a mutex
 * holds the handler, the silenced sites and the last shown text. ScopedAssertCapture swaps its own
 * handler in and puts the old one back when destroyed, so nested captures must end in reverse
 * order of creation.
 */
#include "platform/host/core/Assert.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace brv {
namespace {

struct AssertState {
    std::mutex mutex;
    AssertHandler handler;
    std::set<std::pair<std::string, int>> silenced;
    bool ignoreAll = false;
    size_t shown = 0;
    std::string lastShown;
};

AssertState& State() {
    // Built on first use, so a check that fails while another file's globals are being constructed
    // still finds a ready state.
    static AssertState state;
    return state;
}

AssertAnswer DefaultHandler(const AssertReport& r) {
    const std::string text = r.source + "(" + std::to_string(r.line) + "): " + r.expression;
    std::fprintf(stderr, "Assertion failed: %s\n", text.c_str());
    AssertState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.shown;
    s.lastShown = text;
    return AssertAnswer::Continue;
}

}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
    AssertState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    AssertHandler previous = std::move(s.handler);
    s.handler = std::move(handler);
    return previous;
}

size_t GetShownAssertCount() {
    AssertState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.shown;
}

std::string GetLastShownAssertText() {
    AssertState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.lastShown;
}

void SilenceAssertSite(const char* source, int line) {
    AssertState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.silenced.emplace(source ? source : "", line);
}

bool IsAssertSiteSilenced(const char* source, int line) {
    AssertState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.silenced.count({source ? source : "", line}) != 0;
}

void ResetAssertSites() {
    AssertState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.silenced.clear();
}

std::string AssertSourceName(const char* path) {
    std::string p = path ? path : "";
    const size_t slash = p.find_last_of("/\\");
    if (slash != std::string::npos) p.erase(0, slash + 1);
    // Cuts at the first dot, not the last: "a/Foo.test.cpp" becomes "Foo.test.cpp" and then "Foo".
    // A name that begins with its first dot, such as ".cfg", is kept whole.
    const size_t dot = p.find('.');
    if (dot != std::string::npos && dot > 0) p.erase(dot);
    return p;
}

bool CheckAssert(bool ok, const char* source, int line, const char* expression) {
    if (!ok) ProcessAssertFailure_G(source, line, expression);
    return ok;
}

bool FailAssert(const char* source, int line, const char* expression) {
    ProcessAssertFailure_G(source, line, expression);
    return false;
}

bool FailAssertAtPath(const char* path, int line, const char* expression) {
    ProcessAssertFailure_G(AssertSourceName(path).c_str(), line, expression);
    return false;
}

ScopedAssertCapture::ScopedAssertCapture() {
    // The handler holds this object's address, so the capture must stay where it was built. An
    // empty previous_ means the default was active, and putting it back restores that.
    previous_ = SetAssertHandler([this](const AssertReport& r) {
        reports_.push_back(r);
        return AssertAnswer::Continue;
    });
}

ScopedAssertCapture::~ScopedAssertCapture() { SetAssertHandler(std::move(previous_)); }

size_t ScopedAssertCapture::Count(const std::string& expression, const std::string& source) const {
    size_t n = 0;
    for (const AssertReport& r : reports_)
        if (r.expression == expression && (source.empty() || r.source == source)) ++n;
    return n;
}

}  // namespace brv

void ProcessAssertFailure_G(const char* source, int line, const char* expression) {
    brv::AssertState& s = brv::State();
    brv::AssertReport report{source ? source : "", line, expression ? expression : ""};
    brv::AssertHandler handler;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.ignoreAll || s.silenced.count({report.source, line})) return;
        // Copied so that the call below runs without the lock: DefaultHandler takes the same
        // non-recursive mutex and would deadlock, as would a handler that silences a site.
        handler = s.handler;
    }
    const brv::AssertAnswer answer = handler ? handler(report) : brv::DefaultHandler(report);
    std::lock_guard<std::mutex> lock(s.mutex);
    if (answer == brv::AssertAnswer::IgnoreSite) s.silenced.emplace(report.source, line);
    else if (answer == brv::AssertAnswer::IgnoreAll) s.ignoreAll = true;
}

void IgnoreAllAsserts_G(bool ignore) {
    brv::AssertState& s = brv::State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.ignoreAll = ignore;
}

bool AreAllAssertsIgnored_G() {
    brv::AssertState& s = brv::State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.ignoreAll;
}
