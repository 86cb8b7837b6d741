// The names of dynamic-link output quantities: an output variable of a component linked to a
// field-solver design, written "dynlnk_" + variable + "(" + geometry + ")", optionally followed
// by comma-separated options "geom=...", "theta=..." and "phi=..." inside the parentheses
// ("dynlnk_rE_Total(Sphere1,theta=0deg,phi=90deg)").
#pragma once

#include "platform/host/core/AString.h"

// The parts of a dynamic-link output name.
struct DynamicLinkName {
    AString base;   // the name without its options: "dynlnk_rE_Total(Sphere1)"
    AString geom;   // the options' values, trimmed, quotes and ")" removed; empty when not given
    AString theta;
    AString phi;
};

// Splits `name` at "," and "=" into its base name and options. A name without separators is its
// own base name (true). A base name that does not start with "dynlnk_" fails without options and
// gets the prefix with them. A "geom" option needs both "theta" and "phi". An option keyword
// without a value (the name ends at the keyword) makes the name malformed: false.
// The outputs are set only on success.
bool ParseDynamicLinkName(const AString& name, AString& baseName, AString& geom, AString& theta, AString& phi);
bool ParseDynamicLinkName(const AString& name, DynamicLinkName& parts);
