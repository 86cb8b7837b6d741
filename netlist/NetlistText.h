// Texts that user data puts into a netlist statement: a line break or another control
// character would end the statement and start another of the user's making. The blocks
// refuse such texts before a netlist is written (CDataBlock::GetNetlistRefusal); these
// writers keep a statement on its line whatever they are given.
#pragma once

#include "platform/host/core/AString.h"

#include <vector>

// The text with every control character (IsControlCharacter, NUL included) turned into a blank.
AString NetlistSafeText(const AString& value);
// The text between double quotes, safe; a double quote inside would end it early and
// becomes a single one.
AString NetlistQuotedText(const AString& value);
// A block name as a statement names it: safe, and between double quotes when it holds a
// blank (a double quote inside such a name would end it early and becomes a single one).
AString NetlistBlockName(const AString& name);
// The value list of a ".mod" or ".tuner" statement: " (", five safe values to a continuation
// line, each followed by two blanks, then " )" and a line break.
void AppendValueGroups(AString& text, const std::vector<AString>& values);
