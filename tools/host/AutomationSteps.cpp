/*
 * Turns the words of one `automation` step into a call on a dispatch object and prints what came
 * back. Words after the member name become variants, with brackets building nested arrays, and are
 * read only once the target object is known. A dotted member first goes through `GetModule`, so
 * the same lookup and call helper can run twice in one step. One interface reference is held at a
 * time and is released before the outcome is printed. A call that cannot be made sets `error`
 * without printing; a call that was made and failed is printed and then fails the step.
 */
#include "tools/host/AutomationSteps.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/host/core/AString.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/win/Dispatch.h"

namespace host {

namespace {

// A leading minus counts as a sign only when something follows it, so "-" alone and the empty word
// are not integers and end up as texts.
bool IsInteger(const std::string& word)
{
    size_t i = word.size() > 1 && word[0] == '-' ? 1 : 0;
    if (i >= word.size() || word.size() > 10) return false;
    for (; i < word.size(); ++i)
        if (word[i] < '0' || word[i] > '9') return false;
    return true;
}

// A word written as a real number (with a decimal point or an exponent, read whole).
bool IsReal(const std::string& word, double& value)
{
    // Without a point or an exponent a word is left to the other kinds, and without a digit it
    // cannot be a number: "file" has an "e" but no digit, so it stays a text.
    if (word.find_first_of(".eE") == std::string::npos || word.find_first_of("0123456789") == std::string::npos)
        return false;
    char* end = nullptr;
    // strtod sets errno only on an error and never clears it, so a range error left by earlier
    // code would otherwise reject a good number.
    errno = 0;
    value = std::strtod(word.c_str(), &end);
    // A value below the normal range is still a number (strtod flags it as a range error).
    const bool underflow = errno == ERANGE && std::fabs(value) < DBL_MIN;
    // The whole word must be used up: "1.5GHz" stops at the "G" and becomes a text. "1e999"
    // overflows to infinity and is refused here too, while a tiny value such as 1e-310 passes
    // through `underflow`.
    return end && *end == '\0' && (errno == 0 || underflow) && std::isfinite(value);
}

// Reads words from `i` up to the end (or the closing "]" of an array, nesting allowed):
// an integer word is a whole number, a real word (0.5, 1e9) a real number, "[" opens an
// array, any other word is a text.
bool ReadArguments(const std::vector<std::string>& w, size_t& i, bool inArray, std::vector<CComVariant>& out,
                   std::string& error, int depth = 0)
{
    // The outermost list is depth 0, so sixteen arrays inside one another are read and the
    // seventeenth is refused, which bounds the recursion.
    if (depth > 16) {
        error = "arrays nested too deeply";
        return false;
    }
    while (i < w.size()) {
        // `i` is shared with the recursive calls, so after an inner array the outer loop goes on
        // behind its "]". With "[ 1 [ 0.5 ] ]" the result is one array holding 1 and an array of
        // 0.5.
        const std::string& word = w[i++];
        if (word == "]") {
            if (inArray) return true;
            error = "a ']' without its '['";
            return false;
        }
        if (word == "[") {
            std::vector<CComVariant> elements;
            if (!ReadArguments(w, i, true, elements, error, depth + 1)) return false;
            out.emplace_back(std::move(elements));
        } else if (IsInteger(word)) {
            out.emplace_back(std::stoi(word));
        } else if (double real = 0; IsReal(word, real)) {
            out.emplace_back(real);
        } else {
            out.emplace_back(std::wstring(AString(word)));
        }
    }
    // Only a closing bracket ends an array successfully; running out of words inside one is an
    // error, at whatever depth it happens.
    if (inArray) {
        error = "a '[' without its ']'";
        return false;
    }
    return true;
}

// The first getter that accepts the value decides its form, so the order of the tests matters. A
// value that none of them takes prints nothing, and array elements are printed two spaces deeper
// than their count.
void PrintResult(const CComVariant& v, const std::string& indent)
{
    std::wstring text;
    LONG n = 0;
    double d = 0;
    if (v.GetText(text)) std::printf("%s'%s'\n", indent.c_str(), AString(text).UTF8().c_str());
    else if (v.GetLong(n)) std::printf("%s%d\n", indent.c_str(), static_cast<int>(n));
    else if (v.GetDouble(d)) std::printf("%s%g\n", indent.c_str(), d);
    else if (v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) std::printf("%s(object)\n", indent.c_str());
    else if (v.IsArray()) {
        std::printf("%s[%zu]\n", indent.c_str(), v.array.size());
        for (const CComVariant& e : v.array) PrintResult(e, indent + "  ");
    }
}

IDesktop* ActiveDesktop(IDesignInstance* instance)
{
    auto* base = dynamic_cast<DesignInstanceBase*>(instance);
    return base ? base->GetInstanceDesktop() : nullptr;
}

// Calls the member; false when the object has no such member or refuses the call.
bool Invoke(IDispatch* object, const std::string& member, std::vector<CComVariant>& args, CComVariant& result,
            HRESULT& hr, std::string& error)
{
    // Only an unknown name, a wrong argument count or a wrong argument type makes this return
    // false. Any other failure stays in `hr` with a true return, because the member was reached
    // and its answer is still to be shown.
    DISPID id = 0;
    if (FAILED(object->GetIDsOfNames(std::wstring(AString(member)).c_str(), &id))) {
        error = "no member named '" + member + "'";
        return false;
    }
    DISPPARAMS params{args.data(), static_cast<UINT>(args.size())};
    hr = object->Invoke(id, &params, &result);
    if (hr == DISP_E_BADPARAMCOUNT || hr == DISP_E_TYPEMISMATCH) {
        error = "'" + member + "' does not take these arguments";
        return false;
    }
    return true;
}

}  // namespace

bool RunAutomationStep(DesignBase* design, const std::vector<std::string>& w, bool& handled, std::string& error)
{
    // `handled` is left as it was for other steps, so the caller has to set it to false
    // beforehand.
    if (w.empty() || w[0] != "automation") return false;
    handled = true;
    if (w.size() < 3) {
        error = "automation: expected a design and a member";
        return false;
    }
    IDesignInstance* instance = design->GetDesignInstances().empty() ? nullptr : design->GetDesignInstances().front().get();
    IUnknown* unknown = instance ? instance->GetScriptObject() : nullptr;
    if (!unknown) {
        error = "the design has no scripting object";
        return false;
    }
    IDispatch* object = nullptr;
    const HRESULT asked = unknown->QueryInterface(IidOf<IDispatch>(), reinterpret_cast<void**>(&object));
    // The queried interface carries its own reference, so the first one is given back at once,
    // whether or not the query succeeded.
    unknown->Release();
    if (FAILED(asked) || !object) {
        error = "the scripting object serves no dispatch interface";
        return false;
    }
    std::string member = w[2];
    // Both are read before any call is made, so that the active design can be compared afterwards.
    IDesktop* desktopBefore = ActiveDesktop(instance);
    IDesign* activeBefore = desktopBefore ? desktopBefore->GetActiveDesign() : nullptr;
    bool ok = true;
    const size_t dot = member.find('.');
    if (dot != std::string::npos) {
        // The module first, through the design object's GetModule.
        std::vector<CComVariant> name{CComVariant(std::wstring(AString(member.substr(0, dot))))};
        CComVariant module;
        HRESULT hr = S_OK;
        ok = Invoke(object, "GetModule", name, module, hr, error);
        IDispatch* moduleObject = nullptr;
        if (ok && module.punkVal)
            module.punkVal->QueryInterface(IidOf<IDispatch>(), reinterpret_cast<void**>(&moduleObject));
        // From here `object` stands for the module, or null when there is none, so the single
        // release after the call covers both the dotted and the plain form.
        object->Release();
        object = moduleObject;
        if (ok && !object) {
            error = "no script module '" + member.substr(0, dot) + "': " +
                    AString(win::GetErrorInfo().description).UTF8();
            ok = false;
        }
        // Only the first dot separates: "A.B.C" asks module "A" for the member "B.C".
        member = member.substr(dot + 1);
    }
    std::vector<CComVariant> args;
    size_t i = 3;
    CComVariant result;
    HRESULT hr = S_OK;
    // Each part runs only if the one before it succeeded, so a null `object` is never called and
    // malformed arguments stop the step before the member runs.
    ok = ok && ReadArguments(w, i, false, args, error) && Invoke(object, member, args, result, hr, error);
    if (object) object->Release();
    if (!ok) return false;
    // The description is taken whatever `hr` says, so text left by a successful call is printed as
    // well.
    const win::ErrorInfo info = win::GetErrorInfo();
    // A design made active by the call is shown.
    if (IDesktop* desktop = ActiveDesktop(instance); desktop && desktop->GetActiveDesign() != activeBefore)
        std::printf("active design: %s\n",
                    desktop->GetActiveDesign() ? desktop->GetActiveDesign()->GetName().UTF8().c_str() : "(none)");
    const std::string answer = member + ": code " + std::to_string(CommandErrorOf(hr)) +
                               (info.description.empty() ? "" : ", " + AString(info.description).UTF8());
    std::printf("%s\n", answer.c_str());
    PrintResult(result, "  ");
    // A member that refused the call (its answer is not 0) fails the step with its answer.
    if (FAILED(hr)) {
        error = answer;
        return false;
    }
    return true;
}


}  // namespace host
