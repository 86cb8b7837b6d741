// The netlist-template language: turns the template property of one element into its netlist
// text, with pin and internal nets, property references, conditions, optional groups, repeats
// over properties, library-folder macros and escapes, and posts template problems (library 20000).
#pragma once

#include <vector>

#include "platform/host/core/AString.h"

class IProductNetlist;
class PropList;

// Longest text one expansion produces; once a text would grow past it, references and repeats
// add nothing more for the rest of the expansion, which reports an error (a property text that doubles itself through references would
// otherwise grow without bound).
inline constexpr size_t kMaxExpandedLength = size_t(1) << 22;

// The expansion of the template property `templateProp` of an element (found in `props`, then
// in `fallback`, which may be null). `pins` are the nets of pin 0, 1, ...; `internalNets` is the
// caller's internal-net counter, advanced past the internal nets used. Messages name the
// element by `caption` (none are posted when it is empty).
AString ExpandNetlistProp(const PropList& props, const AString& templateProp, const std::vector<AString>& pins,
                          IProductNetlist& dialect, int& internalNets, const PropList* fallback,
                          const AString& caption);

// The same; in quiet mode no message is posted and any problem gives an empty text with
// `error` set (the counter is then left alone). In normal mode `error` tells whether a
// property value could not be written or the template property is missing.
AString ExpandNetlistPropEx(const PropList& props, const AString& templateProp, const std::vector<AString>& pins,
                            IProductNetlist& dialect, int& internalNets, const PropList* fallback,
                            const AString& caption, bool quiet, bool& error);
