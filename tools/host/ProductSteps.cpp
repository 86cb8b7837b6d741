/*
 * Runs three steps that take a design and nothing else: one calls a script command, one collects
 * the design's exported sweeps, and one copies its first instance. RunProductStep checks the word
 * and the argument count, then hands over to the matching helper. The export and the copy both
 * start from FirstInstance and print their result to standard output.
 */
#include "tools/host/ProductSteps.h"

#include <cstdio>

#include "platform/host/design/DesignBase.h"
#include "platform/host/design/SweepExporter.h"
#include "tools/host/SetupSteps.h"

namespace host {

namespace {

// The pointer is borrowed from the design's own list, so callers must not delete it.
IDesignInstance* FirstInstance(DesignBase* design, std::string& error)
{
    if (design->GetDesignInstances().empty()) {
        error = "the design has no instance";
        return nullptr;
    }
    return design->GetDesignInstances().front().get();
}

// export-sweeps D: the design exported as the host exports it, its sub-designs with it.
bool ExportSweeps(DesignBase* design, std::string& error)
{
    IDesignInstance* instance = FirstInstance(design, error);
    if (!instance) return false;
    auto* exporting = static_cast<IDesignExport*>(design->GetInterface(kIDesignExportId));
    if (!exporting) {
        error = "the design does not export";
        return false;
    }
    CSweepExporter exporter;
    // The call fills the local exporter, whose entries are counted and described afterwards.
    exporting->ExportSweeps(&exporter, instance, true);
    std::printf("%zu sweep(s) exported\n%s", exporter.GetEntries().size(), exporter.Describe().UTF8().c_str());
    return true;
}

// copy-instance D: a new design into which the design is copied, with its instance.
bool CopyInstance(DesignBase* design, std::string& error)
{
    IDesignInstance* instance = FirstInstance(design, error);
    IHierarchyDesignInstance* hierarchy = instance ? AsHierarchyInstance(instance) : nullptr;
    if (!hierarchy) {
        // An error already set by FirstInstance is kept; this text is for an instance that exists
        // but is not hierarchical. `error` must therefore arrive empty.
        if (error.empty()) error = "the design's instance is not hierarchical";
        return false;
    }
    IDesignInstance* copy = hierarchy->CreateCopyInstance();
    IDesign* made = copy ? copy->GetIDesign() : nullptr;
    auto* base = dynamic_cast<DesignBase*>(made);
    // One test covers three cases: no copy, a copy without a design, and a design that is not a
    // DesignBase, since a dynamic_cast of null gives null.
    if (!base) {
        error = "the design could not be copied";
        return false;
    }
    ICircuit* circuit = base->GetICircuit();
    // A copy without a circuit is still a success and is reported with 0 components.
    std::printf("copied %s into %s (%zu component(s))\n", design->GetName().UTF8().c_str(),
                base->GetName().UTF8().c_str(), circuit ? circuit->GetComponentCount() : size_t{0});
    return true;
}

}  // namespace

bool RunProductStep(DesignBase* design, const std::vector<std::string>& w, bool& handled, std::string& error)
{
    const std::string& op = w[0];
    // Another step's word leaves `handled` as it was, so the false returned here is not a failure.
    if (op != "port-names" && op != "export-sweeps" && op != "copy-instance") return false;
    handled = true;
    if (w.size() != 2) {
        error = op + ": expected only the design";
        return false;
    }
    if (op == "port-names") return RunScriptStep(design, L"Names", {}, error, L"PortReference");
    if (op == "export-sweeps") return ExportSweeps(design, error);
    return CopyInstance(design, error);
}


}  // namespace host
