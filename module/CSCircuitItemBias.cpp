// The DC bias display of a circuit design instance: labels with the node voltages, branch
// currents and terminal currents of its bias values, placed through the schematic editor.
#include "module/BiasLabelText.h"
#include "module/CSCircuit.h"
#include "module/CSCircuitItem.h"
#include "module/DesignOptionCommands.h"
#include "platform/host/schematic/Schematic.h"
#include "ui/tools/DCDisplayOption.h"

#include <new>

namespace {

// Null when the item has no circuit, so callers test the result before asking for the label
// editor.
ICircuit* SchematicOf(CCSCircuitItem& item)
{
    CCSCircuit* design = item.GetCircuit();
    return design ? design->GetICircuit() : nullptr;
}

}  // namespace

void CCSCircuitItem::RefreshBiasView()
{
    ICircuit* schematic = SchematicOf(*this);
    if (CSchematicLabelEditor* editor = schematic ? schematic->GetLabelEditor() : nullptr) editor->Refresh();
}

// Gets values first and then issues the display command. The mask stays 0 when the display is off
// or has no options, and the command is still issued with that 0.
void CCSCircuitItem::UpdateBiasDisplay(bool run)
{
    int mask = 0;
    const CDCDisplayOption* options = GetDCDisplayOptions();
    if (m_biasShown && options) mask = options->GetDisplayMask();
    // The analysis runs at most once per call: for a nonzero mask without loaded values, or
    // whenever the caller asks, even with mask 0.
    if (mask != 0 && !m_biasValuesLoaded)
        RunDCBiasAnalysis();
    else if (run)
        RunDCBiasAnalysis();
    if (m_design)
        if (auto* command = new (std::nothrow) DisplayBiasPointInfoCmd(mask, this)) m_design->ExecCommand(command);
}

// Issues the same command as UpdateBiasDisplay but never starts an analysis. False also covers a
// missing design and a failed allocation.
bool CCSCircuitItem::ShowBiasPointInfo()
{
    const CDCDisplayOption* options = GetDCDisplayOptions();
    const int mask = m_biasShown && options ? options->GetDisplayMask() : 0;
    if (!m_design) return false;
    auto* command = new (std::nothrow) DisplayBiasPointInfoCmd(mask, this);
    return command && m_design->ExecCommand(command);
}

// Mode 1 places voltages, 2 currents, 3 both; another value places nothing but is still recorded.
int CCSCircuitItem::ApplyBiasDisplay(BrevixCommand* command, int mode)
{
    const CDCDisplayOption* options = GetDCDisplayOptions();
    ICircuit* schematic = SchematicOf(*this);
    CSchematicLabelEditor* editor = schematic ? schematic->GetLabelEditor() : nullptr;
    // Leaves before any member changes. A non-null editor implies a non-null schematic, which the
    // dereferences below rely on.
    if (!options || !editor) return 0;
    const double size = static_cast<double>(options->m_fontSize);
    if (mode == 1 || mode == 3) {
        m_voltageLabels.clear();
        editor->PrepareLabels(m_voltageLabels, options->m_voltageColor);
        std::map<AString, AString> texts;
        BuildNodeVoltageTexts(*schematic, m_nodeVoltages, options, texts);
        editor->PlaceNodeVoltageLabels(command, m_voltageLabels, texts, options->m_fontFace, options->m_fontStyle,
                                       size, options->m_voltageColor, 0.0);
    }
    if (mode == 2 || mode == 3) {
        // Cleared once for both placements below, since terminal and branch labels share this
        // list.
        m_currentLabels.clear();
        editor->PrepareLabels(m_currentLabels, options->m_currentColor);
        std::map<const IComponent*, std::vector<AString>> terminals;
        BuildTerminalCurrentTexts(*schematic, m_branchCurrents, options, terminals);
        editor->PlaceTerminalCurrentLabels(command, m_currentLabels, terminals, options->m_fontFace,
                                           options->m_fontStyle, size, options->m_currentColor, 0.0);
        std::map<const IComponent*, AString> branches;
        BuildBranchCurrentTexts(*schematic, m_branchCurrents, options, branches);
        editor->PlaceBranchCurrentLabels(command, m_currentLabels, branches, options->m_fontFace,
                                         options->m_fontStyle, size, options->m_currentColor, 0.0);
    }
    m_biasMode = mode;
    m_biasShownApplied = m_biasShown;
    return editor->Refresh();
}

// Goes by the applied mode, not by empty lists, because applying mode 1 or 2 leaves the other
// list's old ids in place.
void CCSCircuitItem::GetBiasLabelGroups(std::vector<std::vector<int>>& groups)
{
    groups.clear();
    if (m_biasMode == 1 || m_biasMode == 3)
        for (int id : m_voltageLabels) groups.push_back({id});
    if (m_biasMode == 2 || m_biasMode == 3)
        for (size_t i = 0; i < m_currentLabels.size(); ++i) {
            // Pairs by position alone: in mode 3, voltages 7, 8 and currents 20, 21, 22 give {7,
            // 20}, {8, 21}, {22}.
            if (i < groups.size())
                groups[i].push_back(m_currentLabels[i]);
            else
                groups.push_back({m_currentLabels[i]});
        }
}
