// A readable account of substrate definitions, as automation lists them: each definition's
// dielectric kind and parameters, its layer references, its metals, the layer stack the
// layout gets and the temporary project materials the stack took.
#pragma once

#include "platform/host/core/AString.h"

#include <vector>

class CDataBlock;
class CSubstrateDef;

// Appends the account of one definition. Its references are followed first and its layer
// stack is built, as the netlist and the layout do: temporary materials may be made.
void DescribeSubstrateDef(CSubstrateDef& def, AString& out);

// The account of every substrate definition among the blocks, or of the one named (ignoring
// case); false when a name is given and no definition has it.
bool DescribeSubstrateDefs(const std::vector<CDataBlock*>& blocks, const AString& name, AString& out);
