// Noise spectra of port sources: a table of noise spectral density against frequency, read
// from a noise file or typed inline, written as the list of a source statement's noisevec.
#pragma once

#include "platform/host/core/AString.h"

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

class IDesignMgr;
class MessageWindow;

// A noise table read from a text file for one source statement, then dropped.
// The file: comments from "!", "*" or ";" to the line's end; an optional header "#<unit>"
// or "#" followed by the unit; then pairs of frequency (in the header's unit, hertz without
// one) and density (a plain number), separated by blanks or commas.
class CSourceNoiseData {
public:
    // Noise files are small tables; anything larger (or not a regular file) is refused.
    static constexpr size_t kMaxFileBytes = size_t(16) << 20;

    // Messages go to `messages`, or to the desktop's message window when null.
    explicit CSourceNoiseData(IDesignMgr* designMgr, MessageWindow* messages = nullptr);
    virtual ~CSourceNoiseData();
    CSourceNoiseData(const CSourceNoiseData&) = delete;
    CSourceNoiseData& operator=(const CSourceNoiseData&) = delete;

    // Replaces the table by the file's points. False (with message 24005 for a missing,
    // unreadable, empty or oversized file, 24006 for a value that is not a number in its
    // unit) leaves the table empty. A trailing odd token is ignored.
    bool ReadFile(const AString& path);
    // The same on text already read; `path` names the file in messages.
    bool ReadText(std::string_view utf8, const AString& path);

    // The points as "f1,d1,f2,d2,..." (each "%.15g"); "" for an empty table.
    AString GetDataText() const;
    const std::vector<std::pair<double, double>>& GetPoints() const { return m_points; }
    IDesignMgr* GetDesignMgr() const { return m_designMgr; }

private:
    void Post(int messageIndex, const AString& path) const;

    IDesignMgr* m_designMgr;
    MessageWindow* m_messages;
    std::vector<std::pair<double, double>> m_points;  // frequency in Hz, density as read
};

// An inline noise table for a statement's list: the comma-separated parts that are not
// numbers are put in single quotes with any quote inside dropped; numbers and empty parts
// stay as they are. Control characters (line breaks) become blanks everywhere.
AString QuoteNoiseDataText(const AString& text);
