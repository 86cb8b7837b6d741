// Stands for the host's project file handling of designs: every design of a project is
// one block "Design" of the project's top block, made by the product's factory and
// filled by the design's own reader; other items of the top block are kept as they are.
#pragma once

#include "platform/host/core/Block.h"
#include "platform/host/design/DesignBase.h"

#include <memory>
#include <string>
#include <vector>

class IFactory;

namespace design_io {

extern const wchar_t* const kDesignBlockName;  // "Design"

// Reads the project's materials and variables, then each "Design" block of `root` into a new design of the factory (made for reading)
// and adds it to the project, in order; the other items of `root` go to `others`.
// False, with `error` set, when the factory makes no design.
bool ReadProjectDesigns(IFactory& factory, CProject& project, const io::CBlock& root,
                        std::vector<std::shared_ptr<io::CBlock_item>>& others, std::string& error);
// Links the project's design instances read with a parent id to that parent (as its
// sub-design instances) and gives every instance a project-unique id.
void LinkDesignInstances(CProject& project);
// Appends `others`, the project's materials and its variables (a block "ProjectVariables"
// of Variable('$name', 'value text') items, when it has any), then one "Design" block per
// design of the project, in order.
void WriteProjectDesigns(const CProject& project, const std::vector<std::shared_ptr<io::CBlock_item>>& others,
                         io::CBlock& root);
// The project's design of that name (ignoring case), or null.
DesignBase* FindDesign(const CProject& project, const AString& name);
// The first design of the project that did not read whole (its schematic kept as stored
// because it could not be read), or null; `cause` tells what did not read.
DesignBase* FindUnreadDesign(const CProject& project, AString& cause);
// A project with a design that did not read whole is never written over its file: false,
// with `error` naming the design and saying that nothing was saved.
bool CheckDesignsReadWhole(const CProject& project, std::string& error);

}  // namespace design_io
