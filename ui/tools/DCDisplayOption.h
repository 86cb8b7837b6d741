// How the DC bias point is shown on a schematic: which of voltages and currents, their
// digits, colours and font (CDCDisplayOption), and for the product also which results and
// where the DC point comes from (COrvelDCDisplayOption). The user's defaults live in the
// desktop's option store; a design instance keeps its own record in a "DCDisplayOption"
// block.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"

#include <map>

class IDesktop;

// Desktop option sections of the two records.
extern const wchar_t* const kCircuitBiasDisplaySection;  // "Circuit\Bias display setting"
extern const wchar_t* const kTarvicBiasDisplaySection;   // "Tarvic\Bias display setting"

class CDCDisplayOption {
public:
    // Display masks (GetDisplayMask).
    enum : int { kShowNothing = 0, kShowVoltages = 1, kShowCurrents = 2, kShowBoth = 3 };

    // Built-in defaults, then the user's defaults of "Circuit\Bias display setting" from the
    // desktop (the module's desktop; none: the built-in defaults stay).
    CDCDisplayOption();
    explicit CDCDisplayOption(IDesktop* desktop);
    CDCDisplayOption(const CDCDisplayOption& other);
    virtual ~CDCDisplayOption() = default;
    // Copies the display settings (not the desktop the record reads its defaults from).
    CDCDisplayOption& operator=(const CDCDisplayOption& other);

    // The record's "DCDisplayOption" block: `block` is that block. Answers 0 (read) or 1
    // (read with a part that could not be used).
    virtual int ReadFromBlock(const io::CBlock& block);
    // Appends a "DCDisplayOption" block to `parent`; false when the parent reports an error.
    virtual bool WriteToBlock(io::CBlock& parent) const;
    // The desktop option store: writes or reads the keys of a section. A missing key reads
    // as its built-in default.
    virtual bool SaveSettings(const AString& section) const;
    virtual void LoadSettings(const AString& section);

    // 0 nothing, 1 voltages only, 2 currents only, 3 both.
    int GetDisplayMask() const;

    bool m_useDefault = true;
    AString m_fontFace = L"Arial";
    AString m_fontStyle = L"Regular";
    int m_fontSize = 8;
    int m_currentPrecision = 3;
    int m_voltagePrecision = 3;
    bool m_showCurrents = true;
    bool m_showVoltages = true;
    unsigned m_voltageColor = 128;       // red 128
    unsigned m_currentColor = 16711807;  // red 127, blue 255

protected:
    IDesktop* GetSettingsDesktop() const { return m_desktop; }
    // Reads the base keys (and their built-in defaults) of a section.
    void LoadBaseSettings(const AString& section);
    // Fills a "DCDisplayOption" block with the base items.
    void WriteBaseItems(io::CBlock& block) const;
    // Reads the base items; false when "UseDefault" is set (the rest follows the defaults).
    bool ReadBaseItems(const io::CBlock& block);

private:
    IDesktop* m_desktop = nullptr;
};

class COrvelDCDisplayOption : public CDCDisplayOption {
public:
    // The base record, then the product's built-in defaults and the user's defaults of
    // "Tarvic\Bias display setting" (which replace the base values as well).
    COrvelDCDisplayOption();
    explicit COrvelDCDisplayOption(IDesktop* desktop);
    COrvelDCDisplayOption(const COrvelDCDisplayOption& other);
    COrvelDCDisplayOption& operator=(const COrvelDCDisplayOption& other);
    // Whether the bias must be computed again for the other record: the shown kinds, the
    // result choice and the DC point's source; font, colours and precisions do not count.
    bool operator==(const COrvelDCDisplayOption& other) const;
    bool operator!=(const COrvelDCDisplayOption& other) const { return !(*this == other); }

    int ReadFromBlock(const io::CBlock& block) override;
    bool WriteToBlock(io::CBlock& parent) const override;
    bool SaveSettings(const AString& section) const override;
    void LoadSettings(const AString& section) override;

    const std::map<AString, AString>& GetSweepValues() const { return m_sweepValues; }

    bool m_showProbesOnly = false;
    bool m_showTopLevelResults = true;
    bool m_useExistingDCSetup = false;
    AString m_dcSetupName;
    std::map<AString, AString> m_sweepValues;  // sweep variable -> chosen value text
};
