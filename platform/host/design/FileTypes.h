// Stands for the host's file-type registry: the file types products add
// (AddCustomFileExtension), each with a pattern, a description and a set of flags.
#pragma once

#include "platform/host/core/AString.h"

#include <bitset>
#include <vector>

// The host's file-type flags: a 200-member set.
using FileTypeFlags = std::bitset<200>;

struct CFileType {
    int id = 0;
    AString pattern;
    AString description;
    FileTypeFlags flags;
};

// The host product edition's name, as file descriptions show it.
AString GetProductEditionName();
// Adds (or, for a known id, replaces) a file type; false for an empty pattern.
bool AddCustomFileExtension(const CFileType& type);
const std::vector<CFileType>& GetCustomFileTypes();
