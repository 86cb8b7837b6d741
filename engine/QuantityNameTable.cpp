/*
 * Holds a fixed table that maps quantity names to a category, an index within it and a complex
 * flag. The rows are copied once into a map when Instance is first called, and after that Find
 * only reads it. Row order matters where two names count as the same key, because the first one
 * stays.
 */
#include "engine/QuantityNameTable.h"

namespace {

// The rows below fill these fields by position. Indices start at 1 in each category and are not
// unique: "IR" and "In" are both 5, 11, so a name cannot be recovered from the two numbers.
struct Row {
    const wchar_t* name;
    int category;
    int index;
    int complex;
};

// In insertion order. "No" repeats "NO" without regard to case and so adds nothing.
const Row kRows[] = {
    {L"TF", 0, 1, 1},     {L"INoise", 0, 2, 1},  {L"ONoise", 0, 3, 1},    {L"Y", 0, 4, 1},
    {L"Z", 0, 5, 1},      {L"S", 0, 6, 1},       {L"GD", 0, 7, 0},        {L"G", 0, 8, 1},
    {L"H", 0, 9, 1},      {L"ABCD", 0, 10, 1},   {L"Yin", 0, 11, 1},      {L"Yout", 0, 12, 1},
    {L"Zin", 0, 13, 1},   {L"Zout", 0, 14, 1},

    {L"RHO", 1, 1, 1},    {L"RTL", 1, 2, 0},     {L"VSWR", 1, 3, 0},

    {L"B1", 2, 1, 0},     {L"K", 2, 2, 0},       {L"MU", 2, 3, 0},        {L"KCSR", 2, 4, 0},
    {L"KCLR", 2, 5, 0},   {L"KCSO", 2, 6, 0},    {L"KCLO", 2, 7, 0},

    {L"MSG", 3, 1, 0},    {L"GMAX", 3, 2, 0},    {L"UPG", 3, 3, 0},       {L"GA", 3, 4, 0},
    {L"GP", 3, 5, 0},     {L"GT", 3, 6, 0},      {L"VGIO", 3, 7, 1},      {L"VGSL", 3, 8, 1},
    {L"VGIN", 3, 9, 1},   {L"CG", 3, 10, 0},     {L"ICG", 3, 11, 0},

    {L"GMS", 4, 1, 1},    {L"GML", 4, 2, 1},     {L"YMS", 4, 3, 1},       {L"YML", 4, 4, 1},
    {L"ZMS", 4, 5, 1},    {L"ZML", 4, 6, 1},

    {L"FMIN", 5, 1, 0},   {L"NF", 5, 2, 0},      {L"NT", 5, 3, 0},        {L"RN", 5, 4, 0},
    {L"RNU", 5, 5, 0},    {L"YOPT", 5, 6, 1},    {L"ZOPT", 5, 7, 1},      {L"GOPT", 5, 8, 1},
    {L"GFMN", 5, 9, 0},   {L"NO", 5, 10, 0},     {L"No", 5, 10, 0},       {L"IR", 5, 11, 0},
    {L"In", 5, 11, 0},    {L"DSBNF", 5, 12, 1},  {L"SSBIEEENF", 5, 13, 1}, {L"NCO", 5, 14, 1},
    {L"NCON", 5, 15, 0},

    {L"GDY", 6, 1, 0},    {L"GDZ", 6, 2, 0},     {L"GDS", 6, 3, 0},       {L"GDH", 6, 4, 0},
    {L"GDYin", 6, 5, 0},  {L"GDYout", 6, 6, 0},  {L"GDZin", 6, 7, 0},     {L"GDZout", 6, 8, 0},
};

} // namespace

QuantityNameTable::QuantityNameTable()
{
    // An insertion whose key is already present leaves the earlier row.
    for (const Row& r : kRows) m_entries.emplace(AString(r.name), QuantityNameEntry{r.category, r.index, r.complex});
}

const QuantityNameTable& QuantityNameTable::Instance()
{
    // Constructed on the first call, and only once even if several threads arrive together.
    static const QuantityNameTable table;
    return table;
}

// Returns null for an unknown name. Otherwise the pointer leads into the table itself, so the
// caller must not free it.
const QuantityNameEntry* QuantityNameTable::Find(const AString& name) const
{
    auto it = m_entries.find(name);
    return it == m_entries.end() ? nullptr : &it->second;
}
