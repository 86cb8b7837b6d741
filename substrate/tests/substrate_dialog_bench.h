// The test bench of the substrate dialog's tests: a design with one instance, project
// materials and a stackup layer, two substrate blocks, and the dialog run on a copy the way
// editing a block runs it.
#pragma once

#include <gtest/gtest.h>

#include "module/CSDataBlockMgr.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimFactory.h"
#include "module/OrvelsimApp.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Layout.h"
#include "platform/host/design/Project.h"
#include "platform/host/materials/Material.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "substrate/SubstrateDefDlg.h"
#include "substrate/tests/substrate_test_text.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

inline namespace substrate_bench {

// A design with one instance (its layout holds the stackup layer "Core" of FR4), the
// materials FR4 and Foam, and two substrate blocks: "Sub1" (microstrip unless told
// otherwise) and "Other".
class Bench {
public:
    explicit Bench(int kind = 0)
        : state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false}, current(&state),
          project(L"P")
    {
        orvel_testing::ResetFactoryModuleState();
        factory = static_cast<IOrvelSimFactory*>(DllGetFactoryInterface(IidOf<IOrvelSimFactory>()));
        EXPECT_TRUE(GetProductFactory()->InitializeFactory(&desktop));
        design = std::make_unique<COrvelSimDesign>(nullptr, &project, L"D", false);
        instance = design->CreateDesignInstance(nullptr, nullptr, 0, 0);
        auto fr4 = std::make_unique<CMaterial>(AString(L"FR4"));
        fr4->SetProperty(CMatProperty::Simple(CMatProperty::kRelPermittivity, AString(L"4.4")));
        fr4->SetProperty(CMatProperty::Simple(CMatProperty::kDielectricLossTangent, AString(L"0.02")));
        fr4->SetProperty(CMatProperty::Simple(CMatProperty::kMagneticLossTangent, AString(L"0.001")));
        project.GetMaterialManager()->AddMaterial(std::move(fr4));
        project.GetMaterialManager()->AddMaterial(AString(L"Foam"), {{AString(L"permittivity"), 1.05}});
        if (auto* base = dynamic_cast<DesignInstanceBase*>(instance))
            base->GetLayout().AddLayer(AString(), AString(L"Core"), 1, AString(L"FR4"),
                                       Value(AString(L"0.8mm"), Units::kLengthDefault), Value(0.0, Units::kLengthDefault),
                                       1, 0, SLayerColor(), true);
        sub = Add(L"Sub1", kind);
        Add(L"Other", 0);
    }
    ~Bench()
    {
        design.reset();
        if (factory) factory->Release();
        orvel_testing::ResetFactoryModuleState();
    }

    CSubstrateDef* Add(const wchar_t* name, int kind)
    {
        auto* def = new CSubstrateDef(design.get());
        def->SetName(AString(name));
        def->SetDielectricPart(CreateDielectricPart(kind, def));
        def->GetDielectricPart()->InitDefaults();
        design->GetDataBlockMgr()->AttachDataBlock(def);
        return def;
    }
    std::string Text() { return BlockText(*sub); }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> out;
        for (const CDesktop::AskedBox& b : desktop.GetAskedBoxes())
            out.push_back(std::to_string(b.type) + ":" + b.text.UTF8());
        return out;
    }
    size_t Commands() const { return design->GetCommandProcessor().GetUndoCount(); }

    AFX_MODULE_STATE state;
    AFX_MAINTAIN_STATE2 current;
    CDesktop desktop;
    IOrvelSimFactory* factory = nullptr;
    CProject project;
    std::unique_ptr<COrvelSimDesign> design;
    IDesignInstance* instance = nullptr;
    CSubstrateDef* sub = nullptr;
};

// Runs the substrate's dialog on a copy, the way editing a block does, with the function
// as the user; answers whether the edit was committed.
inline bool EditWith(Bench& b, const std::function<void(CSubstrateDefDlg&)>& user)
{
    CFunctionUiDriver driver([&](CDialog& d) {
        auto* dlg = dynamic_cast<CSubstrateDefDlg*>(&d);
        ASSERT_NE(dlg, nullptr);
        user(*dlg);
    });
    CScopedUiDriver scope(&driver);
    return b.sub->Edit(b.instance);
}

inline std::string Message(unsigned id, const char* arg = nullptr)
{
    return (arg ? FormatResString(id, AString::FromUTF8(arg).c_str()) : LoadStringById(id)).UTF8();
}

// A stackup layer with a make-up of these sub-layers (none: no make-up at all).
inline CLayoutLayer* AddStackupLayer(Bench& b, const wchar_t* name, int type, int kind, int pattern,
                                     const std::vector<std::pair<const wchar_t*, const wchar_t*>>& subs)
{
    CLayoutLayer* layer = dynamic_cast<DesignInstanceBase*>(b.instance)
                              ->GetLayout()
                              .AddLayer(AString(), AString(name), type, AString(), Value(0.0, Units::kLengthDefault),
                                        Value(0.0, Units::kLengthDefault), kind, pattern, SLayerColor{10, 20, 30}, true);
    if (subs.empty()) {
        layer->RemoveMakeup();
        return layer;
    }
    CLayerMakeup& makeup = layer->EnsureMakeup();
    makeup.Clear();
    for (const auto& [material, thickness] : subs) {
        CLayerMakeup::SubLayer s;
        s.material = AString(material);
        s.thickness = Value(AString(thickness), Units::kLengthDefault);
        makeup.Add(s);
    }
    return layer;
}

}  // namespace substrate_bench
