/*
 * Creates schematic labels, stores them in one map keyed by id, and hands the ids back through the
 * caller's list. The three placing methods walk their input map and build each label through a
 * shared helper, then fill in what the label is attached to. Lists passed in are appended to, so a
 * caller wanting a fresh one runs the prepare step first.
 */
#include "platform/host/schematic/SchematicLabels.h"

void CSchematicLabelEditor::PrepareLabels(std::vector<int>& labels, unsigned color)
{
    // Only the caller's list is emptied; the labels stay in m_labels, so ids saved elsewhere still
    // resolve.
    labels.clear();
    m_preparedColor = color;
    ++m_prepares;
}

// Returns a reference into a std::map, which later insertions leave valid, so the caller can set
// net, component or terminal after the label is stored.
CSchematicLabel& CSchematicLabelEditor::NewLabel(CSchematicLabel::Kind kind, std::vector<int>& labels,
                                                 const AString& text, const AString& fontName,
                                                 const AString& fontStyle, double fontSize, unsigned color,
                                                 double angle)
{
    const int id = m_nextId++;
    CSchematicLabel& label = m_labels[id];
    label.id = id;
    label.kind = kind;
    label.text = text;
    label.fontName = fontName;
    label.fontStyle = fontStyle;
    label.fontSize = fontSize;
    label.color = color;
    label.angle = angle;
    labels.push_back(id);
    return label;
}

bool CSchematicLabelEditor::PlaceNodeVoltageLabels(BrevixCommand*, std::vector<int>& labels,
                                                   const std::map<AString, AString>& texts, const AString& fontName,
                                                   const AString& fontStyle, double fontSize, unsigned color,
                                                   double angle)
{
    for (const auto& [net, text] : texts)
        NewLabel(CSchematicLabel::kNodeVoltage, labels, text, fontName, fontStyle, fontSize, color, angle).net = net;
    // An entry with empty text still gets a label here, so a non-empty map is enough for true.
    return !texts.empty();
}

bool CSchematicLabelEditor::PlaceBranchCurrentLabels(BrevixCommand*, std::vector<int>& labels,
                                                     const std::map<const IComponent*, AString>& texts,
                                                     const AString& fontName, const AString& fontStyle,
                                                     double fontSize, unsigned color, double angle)
{
    // The map is keyed by pointer, so ids follow address order, which can differ between runs.
    for (const auto& [component, text] : texts)
        NewLabel(CSchematicLabel::kBranchCurrent, labels, text, fontName, fontStyle, fontSize, color, angle)
            .component = component;
    return !texts.empty();
}

bool CSchematicLabelEditor::PlaceTerminalCurrentLabels(BrevixCommand*, std::vector<int>& labels,
                                                       const std::map<const IComponent*, std::vector<AString>>& texts,
                                                       const AString& fontName, const AString& fontStyle,
                                                       double fontSize, unsigned color, double angle)
{
    bool placed = false;
    for (const auto& [component, terminals] : texts)
        for (size_t i = 0; i < terminals.size(); ++i) {
            // Skipping keeps the terminal index: texts {"1mA", "", "2mA"} give two labels, with
            // terminals 0 and 2.
            if (terminals[i].IsEmpty()) continue;
            CSchematicLabel& label = NewLabel(CSchematicLabel::kTerminalCurrent, labels, terminals[i], fontName,
                                              fontStyle, fontSize, color, angle);
            label.component = component;
            label.terminal = static_cast<int>(i);
            placed = true;
        }
    return placed;
}

int CSchematicLabelEditor::Refresh()
{
    ++m_refreshes;
    return 1;
}

const CSchematicLabel* CSchematicLabelEditor::FindLabel(int id) const
{
    // No method here erases labels, so the returned pointer stays usable while the editor lives.
    auto it = m_labels.find(id);
    return it == m_labels.end() ? nullptr : &it->second;
}
