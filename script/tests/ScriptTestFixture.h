// The design scripting object of a test design, reached as a script reaches it: through
// IDispatch, by member name, with variant arguments; every outcome a command-error code.
#pragma once

#include <gtest/gtest.h>

#include "setups/tests/SetupsTestDesktop.h"

#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "module/CSDataBlockMgr.h"
#include "module/DataBlock.h"
#include "platform/host/core/CommandProcessor.h"
#include "platform/host/design/Project.h"
#include "platform/win/Dispatch.h"

#include <string>
#include <vector>

namespace script_testing {

using Args = std::vector<CComVariant>;

// What one dispatch call gave back.
struct Outcome {
    HRESULT hr = S_OK;
    long code = 0;
    std::wstring text;
    CComVariant result;
};

inline Outcome Call(IDispatch* object, const wchar_t* member, Args args = {})
{
    // When the name is not found the member is not invoked, and only `hr` tells so; `code` and
    // `text` keep their defaults.
    Outcome o;
    DISPID id = 0;
    o.hr = object->GetIDsOfNames(member, &id);
    if (FAILED(o.hr)) return o;
    // The arguments go in the order written, the first at index 0, as ScriptCall::Argument counts
    // them; Windows automation passes them reversed.
    DISPPARAMS params{args.data(), static_cast<UINT>(args.size())};
    o.hr = object->Invoke(id, &params, &o.result);
    o.code = CommandErrorOf(o.hr);
    o.text = win::GetErrorInfo().description;
    return o;
}

inline std::vector<std::wstring> Texts(const CComVariant& v)
{
    std::vector<std::wstring> texts;
    for (const CComVariant& e : v.array) {
        std::wstring t;
        // An element that GetText refuses still gets an entry, so positions match those in the
        // array.
        e.GetText(t);
        texts.push_back(t);
    }
    return texts;
}

inline CComVariant Block(const wchar_t* name, Args elements)
{
    // Block(L"SimSetup", {L"Name=", L"S1"}) gives ["@SimSetup", "Name=", "S1"], which converts to
    // a block SimSetup holding one value, Name.
    elements.insert(elements.begin(), CComVariant(std::wstring(L"@") + name));
    return CComVariant(std::move(elements));
}

inline CComVariant Temperature(const wchar_t* name, const wchar_t* value)
{
    // The inner array has no block mark in front, so it converts to a list named by the key before
    // it.
    return Block(L"temperatureblock", {L"name=", name, L"temperaturedata=", CComVariant(Args{0, value})});
}

inline CComVariant DCSetup(const wchar_t* name) { return Block(L"SimSetup", {L"Name=", name}); }

class ScriptObjectsTest : public SetupsDesktopTest {
protected:
    void SetUp() override
    {
        SetupsDesktopTest::SetUp();
        design = new COrvelSimDesign(GetProductFactory(), &project, L"Amp", false);
        project.AddDesign(design);
        // The cast gives null for an instance of another type, and the assertion then ends the
        // set-up before the pointer is used.
        instance = dynamic_cast<COrvelSimDesignInstance*>(design->CreateDesignInstance(nullptr, nullptr, 0, 0));
        ASSERT_NE(instance, nullptr);
        IUnknown* unknownScript = instance->GetScriptObject();
        ASSERT_NE(unknownScript, nullptr);
        ASSERT_EQ(unknownScript->QueryInterface(IidOf<IDispatch>(), reinterpret_cast<void**>(&script)), S_OK);
        // QueryInterface took a reference of its own for `script`, so the one from GetScriptObject
        // is given back here.
        unknownScript->Release();
    }
    void TearDown() override
    {
        // TearDown also runs after a set-up that an assertion ended early, when `script` may still
        // be null.
        if (script) script->Release();
        SetupsDesktopTest::TearDown();
    }

    // A script module of the design object, as a dispatch object the test holds.
    IDispatch* Module(const wchar_t* name)
    {
        Outcome o = Call(script, L"GetModule", {name});
        EXPECT_EQ(o.code, 0) << o.text;
        if (o.result.vt != VT_DISPATCH || !o.result.punkVal) return nullptr;
        IDispatch* module = nullptr;
        // The reference taken here belongs to `modules`, which releases it with the fixture; a
        // test must not release the returned pointer.
        o.result.punkVal->QueryInterface(IidOf<IDispatch>(), reinterpret_cast<void**>(&module));
        modules.push_back(module);
        return module;
    }
    std::vector<std::wstring> Recorded()
    {
        // One "module.command" line per record, in the order of the design's script record; the
        // arguments are left out.
        std::vector<std::wstring> lines;
        for (const ScriptCommandRecord& r : design->GetCommandProcessor().GetScriptRecord())
            lines.push_back(std::wstring(r.module) + L"." + std::wstring(r.command));
        return lines;
    }
    std::vector<std::wstring> BlockNames(CCSDataBlockMgr* manager)
    {
        std::vector<std::wstring> names;
        for (CDataBlock* b : manager->GetDataBlocks()) names.push_back(b->GetName());
        return names;
    }

    CProject project{L"P"};
    COrvelSimDesign* design = nullptr;  // owned by the project
    COrvelSimDesignInstance* instance = nullptr;
    IDispatch* script = nullptr;
    // Declared after `project` and therefore destroyed before it, so the module references are
    // released while the project still exists.
    struct Releaser {
        std::vector<IDispatch*> list;
        void push_back(IDispatch* d) { list.push_back(d); }
        ~Releaser()
        {
            for (IDispatch* d : list)
                if (d) d->Release();
        }
    } modules;
};

}  // namespace script_testing
