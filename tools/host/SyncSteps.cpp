#include "tools/host/SyncSteps.h"

#include <cstdio>

#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignSync.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/core/MessageWindow.h"

namespace host {

bool RunSyncStep(DesignBase* design, DesignBase* (*find)(void* context, const std::string& name), void* context,
                 const std::vector<std::string>& w, bool& handled, std::string& error)
{
    const std::string& op = w[0];
    if (op == "rename-design") {
        handled = true;
        if (w.size() != 3) {
            error = "rename-design: expected the design and its new name";
            return false;
        }
        const std::string old = design->GetName().UTF8();
        MessageWindow* messages = design->GetDesktop() ? design->GetDesktop()->GetMessageHandler() : nullptr;
        const size_t first = messages ? messages->GetMessages().size() : 0;
        if (RenameDesign(*design, AString(w[2]))) {
            std::printf("design '%s' renamed to '%s'\n", old.c_str(), w[2].c_str());
            return true;
        }
        std::printf("rename of design '%s' to '%s' refused\n", old.c_str(), w[2].c_str());
        // What the design told.
        for (size_t i = first; messages && i < messages->GetMessages().size(); ++i) {
            const BrevixMessage& m = messages->GetMessages()[i].GetMessage();
            std::printf("  message %d", m.GetIndex());
            for (const AString& a : m.GetArguments()) std::printf(": %s", a.UTF8().c_str());
            std::printf("\n");
        }
        return true;
    }
    if (op != "paste" && op != "paste-keep") return false;
    handled = true;
    if (w.size() < 4) {
        error = op + ": expected the design copied from, the receiving design and the components";
        return false;
    }
    auto* from = dynamic_cast<HierarchyDesignBase*>(design);
    auto* to = dynamic_cast<HierarchyDesignBase*>(find(context, w[2]));
    if (!from || !to) {
        error = "no schematic design named '" + (from ? w[2] : w[1]) + "'";
        return false;
    }
    std::vector<AString> names;
    for (size_t i = 3; i < w.size(); ++i) names.emplace_back(w[i]);
    const size_t before = to->GetSchematic().GetComponentCount();
    AString failure;
    if (!PasteComponents(*from, *to, names, op == "paste-keep", failure)) {
        error = op + ": " + failure.UTF8();
        return false;
    }
    std::printf("pasted into %s:", to->GetName().UTF8().c_str());
    for (size_t i = before; i < to->GetSchematic().GetComponentCount(); ++i)
        std::printf(" %s", to->GetSchematic().GetComponent(i)->GetInstanceName().UTF8().c_str());
    std::printf("\n");
    return true;
}

const char* SyncStepsUsage()
{
    return "                            rename-design D NEW (checked by D; refused names are told) |\n"
           "                            paste D TO C... (copies of D's components C in TO under free names,\n"
           "                            with their ports' sources and blocks; TO may be D) | paste-keep D TO C...\n"
           "                            (the copies keep their names) |\n";
}

}  // namespace host
