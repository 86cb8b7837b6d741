#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/host/nport/NportComponentLibrary.h"

namespace {

std::vector<AString> Pins(std::initializer_list<const wchar_t*> names)
{
    std::vector<AString> pins;
    for (const wchar_t* n : names) pins.emplace_back(n);
    return pins;
}

// Linked data of two ports holding a packed text for the nominal key and one for a variation.
std::unique_ptr<CKreltNportDataObject> Link(const AString& name, const AString& nominal, const AString& varied)
{
    auto link = std::make_unique<CKreltNportDataObject>();
    link->SetNumberOfPorts(2);
    link->SetItemText(name);
    EngineData_T<CNetworkDataSolution> data;
    data.packedText = nominal;
    link->SetEngineData(AString(), data);
    data.packedText = varied;
    link->SetEngineData(AString(L"w='2'"), data);
    return link;
}

INportEngineData* EngineDataOf(const IComponent* component)
{
    return static_cast<INportEngineData*>(component->GetInterface(INportEngineData::kInterfaceId));
}

AString Packed(INportEngineData* data, const AString& key)
{
    EngineData_T<CNetworkDataSolution> served;
    return data && data->GetEngineData(key, served) ? served.packedText : AString(L"(none)");
}

// The circuit written as a project file carries it, then read back.
io::CBlock ThroughText(const CCircuit& circuit, const CNportComponentLibrary& library)
{
    io::CBlock block(L"Circuit");
    circuit.WriteToBlock(block);
    library.WriteUsedDefinitions(circuit, block);
    io::CBlock read;
    EXPECT_TRUE(io::ReadBlockText(io::WriteBlockText(block), read).ok);
    return read;
}

}  // namespace

// Components placed with a definition of named pins and data of their own (two sharing the
// definition, each with its own data, one text holding characters a project file escapes)
// come back with the same definition, pins, nets and data for every variation key.
TEST(PlacedNportLinks, DefinitionAndOwnDataComeBackWithEachComponent)
{
    CNportComponentLibrary& library = GetNportComponentLibrary();
    AString error;
    const CComponentDef* def = library.DefinePinDefinition(AString(L"PlacedTwoPort"), Pins({L"A", L"B"}),
        PinDefinitionKind::kPlacedNport, error);
    ASSERT_NE(def, nullptr) << error.UTF8();
    EXPECT_EQ(library.DefinePinDefinition(AString(L"PlacedTwoPort"), Pins({L"A", L"B"}),
        PinDefinitionKind::kPlacedNport, error), def);

    CCircuit circuit;
    const AString awkward(L"packed 'one'\n\"two\"\tthree");
    for (const auto& [name, text] : {std::pair(L"NP1", awkward), std::pair(L"NP2", AString(L"second"))}) {
        CComponent* c = circuit.AddComponent(AString(name), def);
        c->ConnectPin(0, AString(L"in"));
        c->ConnectPin(1, AString(name) + L"_out");
        library.LinkComponentData(*c, Link(AString(name), text, text + L" varied"));
    }
    const io::CBlock saved = ThroughText(circuit, library);
    const io::CBlockPtr nports = saved.FindBlock(AString(CNportComponentLibrary::kBlockName));
    ASSERT_TRUE(nports);

    ASSERT_TRUE(library.RestoreDefinitions(*nports, error)) << error.UTF8();
    CCircuit back;
    const CProjectDefinitionLookup lookup(nullptr);
    ASSERT_TRUE(back.ReadFromBlock(saved, &lookup, error)) << error.UTF8();
    ASSERT_TRUE(library.RestoreComponentData(*nports, back, error)) << error.UTF8();
    ASSERT_EQ(back.GetComponentCount(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const IComponent* was = circuit.GetComponent(i);
        const IComponent* now = back.GetComponent(i);
        EXPECT_EQ(now->GetDefinition(), def);
        EXPECT_EQ(now->GetPinNet(1), was->GetPinNet(1));
        INportEngineData* data = EngineDataOf(now);
        ASSERT_NE(data, nullptr);
        EXPECT_NE(data, EngineDataOf(was));
        EXPECT_EQ(data->GetDataObject()->GetNumberOfPorts(), 2);
        EXPECT_EQ(data->GetDataObject()->GetName(), now->GetInstanceName());
        for (const AString& key : {AString(), AString(L"w='2'")})
            EXPECT_EQ(Packed(data, key), Packed(EngineDataOf(was), key)) << key.UTF8();
    }
    // Written again from what was read, the block is the same.
    EXPECT_EQ(ThroughText(back, library), saved);
}

// A definition name taken by other pins is refused (placing and restoring alike); stored data
// naming no component of the circuit, of an unknown model or without data leaves every
// component unlinked.
TEST(PlacedNportLinks, ConflictsAndBadDataAreRefused)
{
    CNportComponentLibrary& library = GetNportComponentLibrary();
    AString error;
    ASSERT_NE(library.DefinePinDefinition(AString(L"PlacedPair"), Pins({L"A", L"B"}),
        PinDefinitionKind::kPlacedNport, error), nullptr);
    EXPECT_EQ(library.DefinePinDefinition(AString(L"placedpair"), Pins({L"A"}),
        PinDefinitionKind::kPlacedNport, error), nullptr);
    EXPECT_NE(error.Find(L"other pins"), -1) << error.UTF8();

    io::CBlock conflicting(CNportComponentLibrary::kBlockName);
    io::CBlock one(L"Definition");
    one << io::CBlock_named_value(L"Name", io::CBlock_value(AString(L"PlacedPair")));
    io::CBlock_func pins(AString(L"Pins"));
    pins << io::CBlock_value(AString(L"X"));
    one << pins;
    conflicting << one;
    EXPECT_FALSE(library.RestoreDefinitions(conflicting, error));

    const CComponentDef* def = library.DefinePinDefinition(AString(L"PlacedPair"), Pins({L"A", L"B"}),
        PinDefinitionKind::kPlacedNport, error);
    struct Case {
        const char* what;
        const wchar_t* component;
        const wchar_t* model;
        bool engineData;
    };
    for (const Case& c : {Case{"no such component", L"Nobody", L"KreltModel", true},
                          Case{"unknown model", L"NP1", L"ZarnModel", true},
                          Case{"no engine data", L"NP1", L"KreltModel", false}}) {
        SCOPED_TRACE(c.what);
        CCircuit circuit;
        circuit.AddComponent(AString(L"NP1"), def);
        circuit.AddComponent(AString(L"NP2"), def);
        io::CBlock block(CNportComponentLibrary::kBlockName);
        for (const wchar_t* name : {L"NP2", c.component}) {
            io::CBlock data(L"ComponentData");
            data << io::CBlock_named_value(L"Component", io::CBlock_value(AString(name)));
            data << io::CBlock_named_value(L"Model", io::CBlock_value(AString(name == c.component ? c.model : L"KreltModel")));
            data << io::CBlock_named_value(L"Ports", io::CBlock_value(2));
            if (c.engineData || name != c.component) {
                io::CBlock engine(L"EngineData");
                engine << io::CBlock_named_value(L"Key", io::CBlock_value(AString()));
                engine << io::CBlock_named_value(L"Packed", io::CBlock_value(AString(L"p")));
                data << engine;
            }
            block << data;
        }
        EXPECT_FALSE(library.RestoreComponentData(block, circuit, error));
        EXPECT_FALSE(error.IsEmpty());
        for (size_t i = 0; i < circuit.GetComponentCount(); ++i) EXPECT_EQ(EngineDataOf(circuit.GetComponent(i)), nullptr);
    }
}

// A definition of named pins whose components start with defaults (a line the host places)
// goes with the project with its defaults as made: restored elsewhere it has the same pins
// and defaults, and writes the same block again. A name of the system library is refused:
// a project read again would find that definition instead.
TEST(PlacedNportLinks, DefaultsOfAPinDefinitionComeBack)
{
    CNportComponentLibrary here;
    PropList defaults;
    defaults.AddText(L"sub", L"");
    defaults.AddText(L"W", L"1mm");
    AString error;
    const CComponentDef* def = here.DefinePinDefinition(AString(L"LineDef"), Pins({L"1", L"2"}),
        PinDefinitionKind::kLine, defaults, error);
    ASSERT_NE(def, nullptr) << error.UTF8();
    // What a design equips the definition with later is not written.
    def->GetDefinitionPropsForEdit()->AddText(L"added", L"later");
    CCircuit circuit;
    circuit.AddComponent(AString(L"TL1"), def);
    io::CBlock block(L"Circuit");
    here.WriteUsedDefinitions(circuit, block);
    const io::CBlockPtr saved = block.FindBlock(AString(CNportComponentLibrary::kBlockName));
    ASSERT_TRUE(saved);

    CNportComponentLibrary there;
    ASSERT_TRUE(there.RestoreDefinitions(*saved, error)) << error.UTF8();
    const IComponentDef* back = there.FindDefinition(AString(L"LineDef"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPinNames(), def->GetPinNames());
    ASSERT_EQ(back->GetDefaultProps().Size(), 2u);
    EXPECT_EQ(back->GetDefaultProps().Find(L"W")->GetText(), AString(L"1mm"));
    CCircuit again;
    again.AddComponent(AString(L"TL1"), back);
    io::CBlock rewritten(L"Circuit");
    there.WriteUsedDefinitions(again, rewritten);
    EXPECT_EQ(io::WriteBlockText(rewritten), io::WriteBlockText(block));

    EXPECT_EQ(here.DefinePinDefinition(AString(L"vdc"), Pins({L"p", L"n"}),
        PinDefinitionKind::kLine, defaults, error), nullptr);
    EXPECT_NE(error.Find(L"system library"), -1) << error.UTF8();
}

// A name is one definition in every letter case, and of one kind: a line's name is refused
// to an N-port component and to a placed N-port with the reason, and shared by another line
// in any case. The kind goes with the project; a project that did not keep it lets the first
// use claim the definition. Two stored definitions of one name, or a kind not known, are
// refused.
TEST(PlacedNportLinks, ANameIsOneDefinitionOfOneKind)
{
    CNportComponentLibrary here;
    AString error;
    const CComponentDef* line = here.DefinePinDefinition(AString(L"Shared"), Pins({L"1", L"2"}), PinDefinitionKind::kLine,
                                                         error);
    ASSERT_NE(line, nullptr) << error.UTF8();
    EXPECT_EQ(here.DefinePinDefinition(AString(L"SHARED"), Pins({L"1", L"2"}), PinDefinitionKind::kLine, error), line);
    for (PinDefinitionKind other : {PinDefinitionKind::kNportComponent, PinDefinitionKind::kPlacedNport}) {
        error.Empty();
        EXPECT_EQ(here.DefinePinDefinition(AString(L"shared"), Pins({L"1", L"2"}), other, error), nullptr);
        EXPECT_EQ(error, AString(L"the name 'shared' is taken by a line's definition 'Shared'"));
    }
    CCircuit circuit;
    circuit.AddComponent(AString(L"L1"), line);
    const io::CBlock saved = ThroughText(circuit, here);
    const io::CBlockPtr defs = saved.FindBlock(AString(CNportComponentLibrary::kBlockName));
    ASSERT_TRUE(defs);
    const std::string text = io::WriteBlockText(*defs);
    ASSERT_NE(text.find("Kind='Line'"), std::string::npos) << text;

    auto restored = [](const std::string& edited, CNportComponentLibrary& into, AString& why) {
        io::CBlock block;
        EXPECT_TRUE(io::ReadBlockText(edited, block).ok) << edited;
        return into.RestoreDefinitions(block, why);
    };
    auto replaced = [&text](const std::string& from, const std::string& to) {
        std::string edited = text;
        edited.replace(edited.find(from), from.size(), to);
        return edited;
    };
    CNportComponentLibrary kept;
    ASSERT_TRUE(restored(text, kept, error)) << error.UTF8();
    EXPECT_EQ(kept.DefinePinDefinition(AString(L"shared"), Pins({L"1", L"2"}), PinDefinitionKind::kPlacedNport, error),
              nullptr);

    CNportComponentLibrary unsaid;
    ASSERT_TRUE(restored(replaced("Kind='Line'", ""), unsaid, error)) << error.UTF8();
    EXPECT_NE(unsaid.DefinePinDefinition(AString(L"shared"), Pins({L"1", L"2"}), PinDefinitionKind::kPlacedNport, error),
              nullptr);
    EXPECT_EQ(unsaid.DefinePinDefinition(AString(L"Shared"), Pins({L"1", L"2"}), PinDefinitionKind::kLine, error),
              nullptr);

    CNportComponentLibrary refused;
    EXPECT_FALSE(restored(replaced("Kind='Line'", "Kind='Lime'"), refused, error));
    EXPECT_EQ(error, AString(L"N-port definition 'Shared': unknown kind 'Lime'"));
    const size_t end = text.rfind('}');
    const std::string twice = text.substr(0, end) + text.substr(text.find("{ 'Definition'"), text.rfind("} 'Definition'") -
                                                   text.find("{ 'Definition'") + 14) + "\n" + text.substr(end);
    std::string lower = twice;
    lower.replace(lower.rfind("Name='Shared'"), 13, "Name='sHARED'");
    EXPECT_FALSE(restored(lower, refused, error));
    EXPECT_EQ(error, AString(L"N-port definitions 'Shared' and 'sHARED' are one name"));
    EXPECT_EQ(refused.FindDefinition(AString(L"shared")), nullptr);
}
