/*
 * Turns a model keyword into one of the product's source kinds and, from kind and polarity, into
 * the netlist template that a port source writes. One table holds the keyword patterns and display
 * names, and the lookups all go through it. A component source leaves its template to the base
 * class. The manager half creates sources just for designs of the product's own type and answers
 * null for others. A new port source gets its properties first and its template last, because the
 * template choice may depend on them.
 */
#include "netlist/OrvelSimSource.h"

#include "module/OrvelSimDesign.h"
#include "netlist/CSPort.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/SourceModelCatalog.h"
#include "platform/host/core/Command.h"
#include "platform/host/core/I18n.h"
#include "platform/mfc/ModuleState.h"
#include "platform/host/design/Factory.h"
#include "ui/elements/SourceDlg.h"

#include <memory>

namespace {

// One row per kind. The blank in a display pattern makes the name a whole word: "DC *" takes "DC
// Voltage Source" but not a text beginning "DCx".
struct ProductKind {
    SourceKind code;
    const wchar_t* pattern;
    const wchar_t* display;
    const wchar_t* displayPattern;
};
const ProductKind kProductKinds[] = {
    {1, L"?sdc", L"DC", L"DC *"},
    {2, L"?ssin", L"Sinusoidal", L"Sinusoidal *"},
    {5, L"?spulse", L"PulseTime", L"PulseTime *"},
    {9, L"?spwl", L"Piecewise", L"Piecewise *"},
    {12, L"?ssiq", L"IQ", L"IQ *"},
};

// Gives the row of a keyword, or null when the keyword is empty or fits none. The "?" that starts
// each pattern takes any character, so the switch first limits that letter to v, i or p: "vsdc"
// passes and finds the DC row, while "xsdc" is turned away although "?sdc" would fit it.
const ProductKind* FindProductKind(const AString& keyword)
{
    if (keyword.IsEmpty()) return nullptr;
    switch (keyword[0]) {
    case L'v': case L'V': case L'i': case L'I': case L'p': case L'P': break;
    default: return nullptr;
    }
    for (const ProductKind& row : kProductKinds)
        if (keyword.Match(AString(row.pattern))) return &row;
    return nullptr;
}

const wchar_t* const kAcTail = L" AC \\'@(ACMAG)\\*2\\' @ACPHASE";
// The ")" after the phase closes the "SIN(" that GetPortSourceTemplate puts in front, so the two
// pieces have to be changed together.
const wchar_t* const kSinTail =
    L" ?td(@td) ?df(@df) \\'@(phs)\\*57.295779513082320\\') *tone(tone=@tone) AC \\'@(ACMAG)\\*2\\' @(ACPHASE)";
const wchar_t* const kIQTail =
    L" *fc(fc=@fc) *ts(ts=@ts) *dc(dc=@dc) *r(r=@r) *td(td=@td) *vo(vo=@vo) *rz(rz=@rz) *iz(iz=@iz) "
    L"*alpha(alpha=@alpha) *theta(theta=@theta) *tone(tone=@tone) component=vsiq_source";

}  // namespace

SourceKind COrvelSimSource::GetKindCode(const AString& keyword)
{
    const ProductKind* row = FindProductKind(keyword);
    return row ? row->code : 0;
}

AString COrvelSimSource::GetKindDisplayName(const AString& keyword)
{
    const ProductKind* row = FindProductKind(keyword);
    return row ? AString(row->display) : keyword;
}

SourceKind COrvelSimSource::KindFromDisplayName(const AString& text)
{
    for (const ProductKind& row : kProductKinds)
        if (text.Match(AString(row.displayPattern))) return row.code;
    return 2;
}

bool COrvelSimSource::IsDefaultName(const AString& name, const AString& keyword)
{
    AString base;
    long number = 0;
    return i18n::ParseName(name, base, number) && number != 0 && base.EqualsNoCase(GetKindDisplayName(keyword));
}

AString COrvelSimSource::GetPortSourceTemplate(SourceKind kind, SourcePolarity polarity, bool hasFile)
{
    switch (kind) {
    case 1: return AString(polarity == 1 ? L"DC=@V" : L"DC=@I") + kAcTail;
    case 2:
        if (polarity == 3) return AString(L"POWER SIN(?vdc(@vdc) ?p(@p) ?f(@f)") + kSinTail;
        // A current source's parameters are its own: offset "idc" and amplitude "i".
        if (polarity == 2) return AString(L"SIN(?idc(@idc) ?i(@i) ?f(@f)") + kSinTail;
        return AString(L"SIN(?vdc(@vdc) ?v(@v) ?f(@f)") + kSinTail;
    case 5:
        return AString(L"PULSE(?v1(@v1) ?v2(@v2) ?td(@td) ?tr(@tr) ?tf(@tf) ?w(@w) ?t(@t) ) *tone(tone=@tone)") +
               kAcTail;
    case 9:
        if (hasFile) return AString(L"PWL(0 0) *tone(tone=@tone)") + kAcTail;
        return AString(L"PWL(&(#)^(Name,primitive,EditSource,tone,ACMAG,ACPHASE,noisefile,noisedata)) "
                       L"*tone(tone=@tone)") +
               kAcTail;
    case 12: return AString(polarity == 3 ? L"va=@va" : L"v=@v") + kIQTail;
    default: return AString();
    }
}

SourceKind COrvelSimSource::GetKind() const
{
    // The table's patterns are in lower case, so lowering the primitive first lets "VSSIN" give 2
    // here, where GetKindCode on the raw text gives 0.
    return GetKindCode(GetPrimitive().Lower());
}

CCSSource* COrvelSimSource::Clone() const
{
    if (!dynamic_cast<COrvelSimDesign*>(GetDesign())) return nullptr;
    auto* copy = GetComponent() ? new COrvelSimSource(GetComponent(), GetDesign())
                                : new COrvelSimSource(GetPrimitive(), GetDesign());
    copy->BecomeEditCopyOf(*this);
    return copy;
}

// For a port source a list passed by the caller wins over the source's own, so
// InitializeNewPortSource can choose a template from parameters it has gathered separately. Kind 0
// returns before `out` is touched; ResetNetlistTemplate relies on that when it takes a still empty
// text to mean that there is nothing to write.
void COrvelSimSource::GetNetlistTemplate(const AString& key, AString& out, const PropList* properties) const
{
    if (GetComponent()) {
        CCSSource::GetNetlistTemplate(key, out, properties);
        return;
    }
    const SourceKind kind = GetKindCode(key);
    if (kind == 0) return;
    const PropList* list = properties ? properties : GetProperties();
    out = GetPortSourceTemplate(kind, GetPolarity(), list && list->Find(AString(L"file")));
}

void COrvelSimSource::ResetNetlistTemplate(BrevixCommand* command)
{
    AString text;
    GetNetlistTemplate(GetPrimitive(), text, nullptr);
    if (text.IsEmpty()) return;
    SetNetlistTemplate(COrvelSimPort::GetTemplatePropertyName(), text, command);
}

void COrvelSimSource::InitializeNewPortSource()
{
    PropList* committed = GetProperties();
    if (!committed) return;
    PropList scratch;
    scratch.AddText(AString(L"Name"), GetName());
    scratch.AddText(AString(L"primitive"), GetPrimitive());
    const SourceModelDescriptor* model = TheSourceModelCatalog.FindModel(GetPrimitive(), AString(L"MH"));
    // The parameter table ends at an entry with a null Name. Without a model the loop does not
    // run, and scratch holds just the name and primitive.
    for (const SourceParamEntry* p = model ? model->GetParams() : nullptr; p && p->Name; ++p) {
        if (!p->IsRequired) continue;
        auto prop = std::make_unique<ValueProp>(p->GetName(), p->GetDefault(), Units::GetDefaultUnits(p->UnitKind));
        prop->SetPropFlag(kFlagChanged);
        scratch.Add(std::move(prop));
    }
    InitialReadCommand command;
    for (const auto& p : scratch) {
        // A property that is already committed ends the whole method, not just this step, so
        // neither the remaining properties nor the template are written over an existing setup.
        if (committed->Find(p->PropertyName())) return;
        committed->ChangeAllProps({PropChange(p->PropertyName(), p.get(), PropChange::kAdded)}, &command,
                                  PropChange::kAdded);
    }
    AString text;
    GetNetlistTemplate(GetPrimitive(), text, &scratch);
    SetNetlistTemplateProperty(&command, COrvelSimPort::GetTemplatePropertyName(), text);
}

// Product manager -----------------------------------------------------------------------

namespace {

bool IsProductDesign(const CCSCircuit* design)
{
    return dynamic_cast<const COrvelSimDesign*>(design) != nullptr;
}

}  // namespace

CCSSource* COrvelSimSourceMgr::CreateComponentSource(IComponent* component, CCSCircuit* design)
{
    return IsProductDesign(design) ? new COrvelSimSource(component, design) : nullptr;
}

CCSSource* COrvelSimSourceMgr::CreatePortSource(const AString& primitive)
{
    if (!IsProductDesign(GetDesign())) return nullptr;
    auto* source = new COrvelSimSource(primitive, GetDesign());
    source->SetName(MakeDefaultName(source->GetPrimitive()), nullptr);
    return source;
}

CCSSource* COrvelSimSourceMgr::CloneSource(const CCSSource& source)
{
    const auto* product = dynamic_cast<const COrvelSimSource*>(&source);
    return product ? new COrvelSimSource(*product) : nullptr;
}

// A source found by name is returned whatever its primitive is; the primitive argument counts for
// a new one alone.
CCSSource* COrvelSimSourceMgr::FindOrCreatePortSource(const AString& name, const AString& primitive)
{
    const auto it = FindSource(name);
    if (it != GetSources().end()) return *it;
    if (!IsProductDesign(GetDesign())) return nullptr;
    auto* source = new COrvelSimSource(primitive, GetDesign());
    // The name has to be set before the next call, which copies GetName() into the committed
    // properties.
    source->SetName(name, nullptr);
    source->InitializeNewPortSource();
    return source;
}

CCSSource* COrvelSimSourceMgr::AddComponentSource(IComponent* component, BrevixCommand* command, bool rename)
{
    return IsProductDesign(GetDesign()) ? CCSSourceMgr::AddComponentSource(component, command, rename) : nullptr;
}

CCSSource* COrvelSimSourceMgr::AddPortSource(const AString& primitive, BrevixCommand* command, bool rename)
{
    if (!command || !IsProductDesign(GetDesign())) return nullptr;
    // The new source joins the list committed, with its model's parameters and template,
    // not as an edit copy whose primitive is still pending.
    auto* source = new COrvelSimSource(primitive, GetDesign());
    source->CommitEdit(command);
    source->AddModelDefaults(command);
    if (!AddSource(source, command, rename)) return nullptr;
    // Comes last because the template choice reads the primitive and, for a piecewise source,
    // looks for "file" among the properties set above.
    source->ResetNetlistTemplate(command);
    return source;
}

int COrvelSimSourceMgr::EditSource(CCSSource* source)
{
    if (!source) return 0;
    FactoryBase* factory = GetDesign() ? GetDesign()->GetFactory() : nullptr;
    // Makes the module state of the design's factory the current MFC state until the method
    // returns, so that the dialog's resources are looked up in that module. It must stand before
    // the dialog is constructed. Without a factory the current state is kept.
    AFX_MANAGE_STATE(factory ? factory->GetModuleState() : AfxGetModuleState());
    CSourceDlg dialog(source, nullptr);
    return static_cast<int>(dialog.DoModal());
}

AString COrvelSimSourceMgr::MakeDefaultName(const AString& primitive) const
{
    return MakeFreeName(COrvelSimSource::GetKindDisplayName(primitive));
}
