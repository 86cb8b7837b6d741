// Stands for the schematic editor's text labels that show DC operating-point values: labels
// at nets, at components and at component terminals, kept by id, and the editor's redraw.
#pragma once

#include "platform/host/core/AString.h"

#include <map>
#include <vector>

class BrevixCommand;
class IComponent;

// One placed label.
struct CSchematicLabel {
    enum Kind { kNodeVoltage = 0, kBranchCurrent = 1, kTerminalCurrent = 2 };
    int id = 0;
    Kind kind = kNodeVoltage;
    AString net;                         // node-voltage labels
    const IComponent* component = nullptr;  // current labels (not owned)
    int terminal = -1;                   // terminal-current labels: the terminal's index
    AString text;
    AString fontName;
    AString fontStyle;
    double fontSize = 0.0;
    unsigned color = 0;
    double angle = 0.0;
};

// The labels of one schematic. Labels stay (by id) once placed, so a list of ids handed
// back by an undo shows the same labels again; which ids are shown is the caller's.
class CSchematicLabelEditor {
public:
    // Starts a label list of a colour: the list is emptied.
    void PrepareLabels(std::vector<int>& labels, unsigned color);
    // Places one label per entry (terminal texts: one per non-empty text, at that terminal)
    // and appends the new ids to `labels`, in the maps' order. Answers whether it placed any.
    bool PlaceNodeVoltageLabels(BrevixCommand* command, std::vector<int>& labels,
                                const std::map<AString, AString>& texts, const AString& fontName,
                                const AString& fontStyle, double fontSize, unsigned color, double angle);
    bool PlaceBranchCurrentLabels(BrevixCommand* command, std::vector<int>& labels,
                                  const std::map<const IComponent*, AString>& texts, const AString& fontName,
                                  const AString& fontStyle, double fontSize, unsigned color, double angle);
    bool PlaceTerminalCurrentLabels(BrevixCommand* command, std::vector<int>& labels,
                                    const std::map<const IComponent*, std::vector<AString>>& texts,
                                    const AString& fontName, const AString& fontStyle, double fontSize,
                                    unsigned color, double angle);
    // Redraws the labels; answers 1.
    int Refresh();

    // The label of an id, or null.
    const CSchematicLabel* FindLabel(int id) const;
    size_t GetLabelCount() const { return m_labels.size(); }
    int GetPrepareCount() const { return m_prepares; }
    int GetRefreshCount() const { return m_refreshes; }
    unsigned GetPreparedColor() const { return m_preparedColor; }

private:
    CSchematicLabel& NewLabel(CSchematicLabel::Kind kind, std::vector<int>& labels, const AString& text,
                              const AString& fontName, const AString& fontStyle, double fontSize, unsigned color,
                              double angle);

    std::map<int, CSchematicLabel> m_labels;
    int m_nextId = 1;
    int m_prepares = 0;
    int m_refreshes = 0;
    unsigned m_preparedColor = 0;
};
