// The product's sources: five kinds (DC, sinusoid, pulse, piecewise linear, I/Q modulated)
// with model keywords such as "vssin", and port sources whose "TarvicNetlist" template is
// chosen by kind and polarity.
#pragma once

#include "netlist/CSSource.h"

class COrvelSimSource : public CCSSource {
public:
    // A component source, or with a null component an empty port source (not editing).
    COrvelSimSource(IComponent* component, CCSCircuit* design) : CCSSource(component, design) {}
    // A new port source being edited.
    COrvelSimSource(const AString& primitive, CCSCircuit* design) : CCSSource(primitive, design) {}
    COrvelSimSource(const COrvelSimSource& other) = default;

    // The product kind of a model keyword, matched as it is ("vssin" and "Vssin" 2,
    // "VSSIN" 0): 1 "?sdc", 2 "?ssin", 5 "?spulse", 9 "?spwl", 12 "?ssiq", the first letter
    // one of v, i, p in either case; 0 for any other keyword.
    static SourceKind GetKindCode(const AString& keyword);
    // "DC", "Sinusoidal", "PulseTime", "Piecewise", "IQ"; the keyword itself for no kind.
    static AString GetKindDisplayName(const AString& keyword);
    // The kind of a source list entry ("Piecewise Current Source"): the first display
    // name followed by a blank that begins the text; 2 when none does.
    static SourceKind KindFromDisplayName(const AString& text);
    // Whether the name is the keyword's display name (ignoring case) with a number of 1
    // or more after it ("Sinusoidal3" for "vssin").
    static bool IsDefaultName(const AString& name, const AString& keyword);
    // The port-source template of a product kind and polarity; "" for no product kind.
    // A piecewise source with a "file" reads it from the file, else lists its points.
    static AString GetPortSourceTemplate(SourceKind kind, SourcePolarity polarity, bool hasFile);

    // The product kind of the primitive, lower-cased.
    SourceKind GetKind() const override;
    // An edit copy; none for a source of a design of another product.
    CCSSource* Clone() const override;
    // A component source's template is the generic one; a port source's is the product
    // template of the kind of `key` (the piecewise one looks at `properties`, or at the
    // source's own list when none). For no product kind `out` is left as it is.
    void GetNetlistTemplate(const AString& key, AString& out, const PropList* properties) const override;
    // Writes the template of the primitive as "TarvicNetlist" (with a command at once,
    // without one as the pending template). A primitive of no product kind keeps the
    // template it has.
    void ResetNetlistTemplate(BrevixCommand* command) override;
    // Gives a new port source its committed "Name", "primitive", the model's required
    // parameters and its template, without undo; nothing when it has a "Name" already.
    void InitializeNewPortSource();
};
