// The contexted extractor of a solution: versions and the alias version, variation variables,
// quantity ids, the solution instances it hands out and keeps in the variations, and what the
// instances answer about their variation.
#include "extract/tests/instance_fixture.h"

#include "platform/host/core/Assert.h"
#include "platform/host/core/IDServer.h"
#include "network/NetworkModalSolution.h"
#include "platform/host/values/Variable.h"

namespace insttest {
namespace {

TEST_F(InstanceTest, VersionsFollowTheAliasRule)
{
    struct Case {
        long variationVersion, current, alias;
        long withData, reported;
        std::vector<long> available;
    };
    const Case cases[] = {
        // The current version has data: the alias stands for it.
        {3, 3, 7, 7, 7, {3, 7}},
        // The closest version with data is older: only the variations' versions.
        {2, 3, 7, 2, 3, {2}},
        // Without an alias the versions are reported as they are.
        {3, 3, id::invalidID, 3, 3, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variationVersion * 100 + c.current);
        ASSERT_NE(AddVariation(L"w='1'", c.variationVersion, false), nullptr);
        solution->SetVersionID(c.current);
        solution->SetAliasVersion(c.alias);
        EXPECT_EQ(cu->GetVersionWithData(0), c.withData);
        EXPECT_EQ(cu->GetCurrentVersion(0), c.reported);
        std::vector<long> versions;
        cu->GetAvailableVersions(versions, 0);
        EXPECT_EQ(versions, c.available);
        ASSERT_TRUE(solution->DeleteVariation(AString(L"w='1'"), c.variationVersion));
    }
}

TEST_F(InstanceTest, InstancesAreMadeOncePerDefinitionAndVariationOfTheVersion)
{
    solution->SetVersionID(4);
    solution->SetAliasVersion(9);
    OrvelSolutionVariation* a = AddVariation(L"w='1'", 4);
    OrvelSolutionVariation* b = AddVariation(L"w='2'", 4);
    AddVariation(L"w='3'", 2);  // an older version
    const ReportTypeSolutionDefinition sweep{SimValueContext(rep::kDomainSweep)};
    const ReportTypeSolutionDefinition time{SimValueContext(rep::kDomainTime)};

    const auto first = Instances(sweep, 4);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(static_cast<OrvelSolutionInstance*>(first[0])->GetVariation(), a);
    EXPECT_EQ(static_cast<OrvelSolutionInstance*>(first[1])->GetVariation(), b);
    // Asked again, by an equal definition, or for the alias version: the same instances.
    EXPECT_EQ(Instances(ReportTypeSolutionDefinition(SimValueContext(rep::kDomainSweep)), 4), first);
    EXPECT_EQ(Instances(sweep, 9), first);
    EXPECT_EQ(a->GetSolutionInstanceCount(), 1u);
    // Another definition has instances of its own.
    const auto other = Instances(time, 4);
    ASSERT_EQ(other.size(), 2u);
    EXPECT_NE(other[0], first[0]);
    EXPECT_EQ(a->GetSolutionInstanceCount(), 2u);
    // The older version has its own variation.
    ASSERT_EQ(Instances(sweep, 2).size(), 1u);
    EXPECT_TRUE(Instances(sweep, 5).empty());

    // While a run's update is in progress only the active variation serves, whatever version.
    solution->SetActiveVariation(b);
    solution->SetUpdateInProgress(true);
    for (long version : {4L, 2L, 77L}) EXPECT_EQ(Instances(sweep, version), std::vector<IContextedSolutionInstance*>{first[1]});
    solution->SetUpdateInProgress(false);
    solution->ClearActiveVariation();
    EXPECT_EQ(Instances(sweep, 4).size(), 2u);
}

TEST_F(InstanceTest, AnInstanceOutlivesTheDefinitionItWasMadeFor)
{
    solution->SetVersionID(1);
    AddVariation(L"w='1'", 1);
    auto definition = std::make_unique<ReportTypeSolutionDefinition>(SimValueContext(rep::kDomainTime, 11), 5);
    const auto made = Instances(*definition, 1);
    ASSERT_EQ(made.size(), 1u);
    definition.reset();

    IDerivedDataDefinition* copy = nullptr;
    made[0]->GetDefinition(copy);
    std::unique_ptr<IDerivedDataDefinition> owned(copy);
    auto* report = dynamic_cast<ReportTypeSolutionDefinition*>(copy);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(*report, ReportTypeSolutionDefinition(SimValueContext(rep::kDomainTime, 11), 5));
    // The cache finds the instance by an equal definition made later.
    EXPECT_EQ(Instances(*report, 1), made);
}

TEST_F(InstanceTest, InstanceAnswersForItsVariation)
{
    solution->SetVersionID(2);
    solution->SetAliasVersion(6);
    OrvelSolutionVariation* v = AddVariation(L"w='1'", 2);
    OrvelSolutionVariation* empty = AddVariation(L"w='5'", 2, false);
    const ReportTypeSolutionDefinition d{SimValueContext(rep::kDomainSweep)};
    const auto made = Instances(d, 2);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->GetVersion(), 6);
    EXPECT_TRUE(made[0]->HasSolutionData(0, 0));
    EXPECT_FALSE(made[1]->HasSolutionData(0, 0));  // no result file
    // An invalid variation reports the solution's own version.
    empty->Invalidate();
    EXPECT_EQ(made[1]->GetVersion(), 2);

    // Releasing drops the network solutions and the result data; they load again on demand.
    v->CacheNetworkSolution(AString(L"k"), std::make_unique<CNetworkModalSolution>());
    made[0]->ReleaseMemory();
    EXPECT_EQ(v->GetLoadedSolutionData(), nullptr);
    EXPECT_TRUE(v->GetNetworkCache().empty());
    // A locked variation (a report reads it) keeps its data.
    OrvelSolutionVariation* locked = AddVariation(L"w='7'", 2);
    const auto all = Instances(d, 2);
    ASSERT_EQ(all.size(), 3u);
    locked->SetLocked(true);
    all[2]->ReleaseMemory();
    EXPECT_NE(locked->GetLoadedSolutionData(), nullptr);
    locked->SetLocked(false);
}

TEST_F(InstanceTest, InstancesDieWithTheirVariation)
{
    solution->SetVersionID(1);
    AddVariation(L"w='1'", 1);
    AddVariation(L"w='2'", 1);
    const ReportTypeSolutionDefinition d{SimValueContext(rep::kDomainSweep)};
    ASSERT_EQ(Instances(d, 1).size(), 2u);
    ASSERT_TRUE(solution->DeleteVariation(AString(L"w='1'"), 1));
    const auto left = Instances(d, 1);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(static_cast<OrvelSolutionInstance*>(left[0])->GetVariation()->GetDesignVariationKey(), AString(L"w='2'"));
    // The rest goes with the project (a sanitizer or valgrind run checks for leaks and double frees).
}

TEST_F(InstanceTest, QuantityIdRetriesTheBracketedForm)
{
    cu->known = {{AString(L"S(21)"), {2, 15}}, {AString(L"P(out)"), {1, 8}}};
    const ReportTypeSolutionDefinition d{SimValueContext(rep::kDomainSweep)};
    ValueState state;
    const long id = cu->GetQuantityID(state, AString(L"S21"), d, 0);
    ASSERT_NE(id, id::invalidID);
    EXPECT_EQ(extractor->GetQuantity(id), AString(L"S(21)"));
    EXPECT_EQ(state, ValueState(Units::GetDefaultUnits(15), 15, 1, 2));
    AString name;
    EXPECT_TRUE(cu->GetQuantityName(id, name));
    EXPECT_EQ(name, AString(L"S(21)"));

    // Powers take decibel kind 0.
    EXPECT_NE(cu->GetQuantityID(state, AString(L"P(out)"), d, 0), id::invalidID);
    EXPECT_EQ(state.GetDBType(), 0);

    const ValueState before = state;
    EXPECT_EQ(cu->GetQuantityID(state, AString(L"Q7"), d, 0), id::invalidID);
    EXPECT_EQ(state, before);
    EXPECT_EQ(cu->GetQuantityID(state, AString(), d, 0), id::invalidID);
    EXPECT_FALSE(cu->GetQuantityName(987654, name));
}

TEST_F(InstanceTest, DefinitionsAndInterfaces)
{
    const ReportTypeSolutionDefinition d(SimValueContext(rep::kDomainTime, 12), 3);
    IClonableDefinition* quantity = new NullDefinition;  // replaced and deleted
    IClonableDefinition* context = nullptr;
    cu->MakeDefinitions(quantity, context, d);
    std::unique_ptr<IClonableDefinition> q(quantity), c(context);
    ASSERT_NE(dynamic_cast<ReportTypeSolutionDefinition*>(quantity), nullptr);
    EXPECT_EQ(*dynamic_cast<ReportTypeSolutionDefinition*>(quantity), d);
    EXPECT_NE(dynamic_cast<NullDefinition*>(context), nullptr);

    // The solution's extractor makes its contexted extractor once.
    ISimDataExtractor2* made = extractor->GetExtractorCU();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(extractor->GetExtractorCU(), made);
    EXPECT_EQ(made->GetInterfaceID(), 55737);
    EXPECT_EQ(made->GetInterface(55737), made);
    EXPECT_EQ(made->GetInterface(0), made);
    EXPECT_EQ(made->GetInterface(55738), nullptr);
    EXPECT_EQ(static_cast<OrvelSimDataExtractorCU*>(made)->GetSolution(), solution);
    // An extractor that serves no solution has none.
    OrvelSimDataExtractor detached(static_cast<COrvelSimSetup*>(nullptr));
    EXPECT_EQ(detached.GetExtractorCU(), nullptr);
}

TEST_F(InstanceTest, VariationVariablesLeaveSweptOnesOut)
{
    std::vector<Variable*> variables;
    cu->GetVariationVariables(variables, 0, 0);
    std::vector<AString> names;
    for (Variable* v : variables) names.push_back(v->GetName());
    EXPECT_EQ(names, (std::vector<AString>{L"w", L"len"}));

    setup->AddSweepDefinition(new SweepDefinition(L"W", L"LIN 1 2 1"));  // case is not compared
    variables.clear();
    cu->GetVariationVariables(variables, 0, 0);
    ASSERT_EQ(variables.size(), 1u);
    EXPECT_EQ(variables[0]->GetName(), AString(L"len"));
}

}  // namespace
}  // namespace insttest
