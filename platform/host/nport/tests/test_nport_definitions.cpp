#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "platform/host/nport/NportComponentLibrary.h"

namespace {

// A circuit of one component made from the definition, written with the definitions it
// uses and passed through the block text, as a project file carries it.
io::CBlock SavedCircuit(const CNportComponentLibrary& library, const IComponentDef* def)
{
    CCircuit circuit;
    CComponent* c = circuit.AddComponent(AString(L"N1"), def);
    for (const AString& pin : def->GetPinNames()) c->AddPin(pin, pin == AString(L"1") ? AString(L"in") : AString());
    io::CBlock block(L"Circuit");
    circuit.WriteToBlock(block);
    library.WriteUsedDefinitions(circuit, block);
    io::CBlock read;
    EXPECT_TRUE(io::ReadBlockText(io::WriteBlockText(block), read).ok);
    return read;
}

const CNportDataObject* DataOf(const IComponentDef& def)
{
    const Property* p = def.GetDefaultProps().Find(AString(L"Data"));
    return p ? dynamic_cast<const CNportDataObject*>(p->GetButtonClient()) : nullptr;
}

}  // namespace

// Each kind of linked model comes back as itself, with its name, ports, pins and link, and
// the circuit then reads against it.
TEST(NportDefinitions, BlockRoundTripRestoresEveryModelKind)
{
    for (int kind : {34232, 34235, 55543}) {
        SCOPED_TRACE(kind);
        CNportComponentLibrary source;
        auto model = CNportComponentLibrary::CreateLinkedModel(kind);
        const AString name = AString::Format(L"Trip%d", kind);
        model->SetName(name);
        model->SetNumberOfPorts(3);
        model->SetCommonReference(kind == 55543);
        model->SetLinkedDesign(AString(L"Box"));
        const IComponentDef* def = source.CreateComponentDefinition(*model);
        ASSERT_NE(def, nullptr);
        const io::CBlock saved = SavedCircuit(source, def);
        io::CBlockPtr defs = saved.FindBlock(AString(CNportComponentLibrary::kBlockName));
        ASSERT_TRUE(defs);

        CNportComponentLibrary& library = GetNportComponentLibrary();
        AString error;
        ASSERT_TRUE(library.RestoreDefinitions(*defs, error)) << error.UTF8();
        const IComponentDef* back = library.FindDefinition(name);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetPinNames(), def->GetPinNames());
        EXPECT_EQ(back->GetPortCount(), 3);
        const CNportDataObject* data = DataOf(*back);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(typeid(*data), typeid(*model));
        EXPECT_EQ(data->GetName(), name);
        EXPECT_EQ(data->GetCommonReference(), kind == 55543);
        EXPECT_EQ(static_cast<const CDynamicNportDataObject*>(data)->GetLinkedDesign(), AString(L"Box"));

        // Restoring the same block again keeps the one definition.
        EXPECT_TRUE(library.RestoreDefinitions(*defs, error));
        EXPECT_EQ(library.FindDefinition(name), back);

        CCircuit circuit;
        const CProjectDefinitionLookup lookup(nullptr);
        ASSERT_TRUE(circuit.ReadFromBlock(saved, &lookup, error)) << error.UTF8();
        ASSERT_EQ(circuit.GetComponentCount(), 1u);
        EXPECT_EQ(circuit.GetComponent(0)->GetDefinition(), back);
        EXPECT_EQ(circuit.GetComponent(0)->GetPinNet(0), AString(L"in"));
    }
}

// A circuit naming a definition found nowhere is refused with the name; a circuit of
// components of no N-port definition writes no block.
TEST(NportDefinitions, UnknownDefinitionIsRefusedByName)
{
    CNportComponentLibrary library;
    CComponentDef plain(AString(L"res"), {AString(L"a"), AString(L"b")});
    CCircuit source;
    source.AddComponent(AString(L"R1"), &plain);
    io::CBlock block(L"Circuit");
    source.WriteToBlock(block);
    library.WriteUsedDefinitions(source, block);
    EXPECT_FALSE(block.FindBlock(AString(CNportComponentLibrary::kBlockName)));

    CCircuit circuit;
    const CProjectDefinitionLookup lookup(nullptr);
    AString error;
    EXPECT_FALSE(circuit.ReadFromBlock(block, &lookup, error));
    EXPECT_NE(error.UTF8().find("unknown definition 'res'"), std::string::npos) << error.UTF8();
    EXPECT_EQ(circuit.GetComponentCount(), 0u);
}

// Malformed or conflicting definition blocks are refused whole: nothing is added.
TEST(NportDefinitions, BadBlocksAddNothing)
{
    CNportComponentLibrary library;
    CNportDataObject data;
    data.SetName(AString(L"Held"));
    data.SetNumberOfPorts(2);
    ASSERT_NE(library.CreateComponentDefinition(data), nullptr);

    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"{ 'D'\n{ 'Definition'\nModel='NPort'\nPorts=1\n} 'Definition'\n} 'D'\n", "has no name"},
        {"{ 'D'\n{ 'Definition'\nName='X'\nModel='Other'\nPorts=1\n} 'Definition'\n} 'D'\n",
         "unknown model 'Other'"},
        {"{ 'D'\n{ 'Definition'\nName='X'\nModel='NPort'\nPorts=-3\n} 'Definition'\n} 'D'\n",
         "malformed"},
        {"{ 'D'\n{ 'Definition'\nName='X'\nModel='NPort'\n} 'Definition'\n} 'D'\n", "malformed"},
        // A good one first, then one of a loaded name with other ports.
        {"{ 'D'\n{ 'Definition'\nName='Fresh'\nModel='NPort'\nPorts=1\n} 'Definition'\n"
         "{ 'Definition'\nName='Held'\nModel='NPort'\nPorts=3\n} 'Definition'\n} 'D'\n",
         "differs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        io::CBlock block;
        ASSERT_TRUE(io::ReadBlockText(c.text, block).ok);
        AString error;
        EXPECT_FALSE(library.RestoreDefinitions(block, error));
        EXPECT_NE(error.UTF8().find(c.error), std::string::npos) << error.UTF8();
        EXPECT_FALSE(library.IsNameTaken(AString(L"X")));
        EXPECT_FALSE(library.IsNameTaken(AString(L"Fresh")));
    }
}
