// A port or a source as the project file stores it: a named block of properties. The
// record reads the properties it knows and writes the block back as it was read.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"

class CCSStoredRecord {
public:
    explicit CCSStoredRecord(const io::CBlock& stored) : m_stored(stored) {}
    virtual ~CCSStoredRecord() = default;

    // The property's value as text (numbers in decimal); empty when absent.
    AString GetPropertyText(const AString& key) const;
    bool HasProperty(const AString& key) const;
    // The property as a whole number: an integer value, or a text that is one; 0 otherwise.
    int GetPropertyInt(const AString& key) const;
    // The property as a real number: a number, or a text that is one; false otherwise.
    bool GetPropertyDouble(const AString& key, double& value) const;

    const io::CBlock& GetStoredBlock() const { return m_stored; }

private:
    io::CBlock m_stored;
};
