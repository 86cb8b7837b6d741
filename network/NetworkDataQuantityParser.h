// Network quantities for reports: the report categories a solution's data can fill, the
// quantity names of a category, and the parse of a quantity name ("S(2,1)", "S21",
// "VSWR(P1)", "S(1,1,Zo=75)") into a quantity kind, a row and a column of the matrices and
// the options for renormalisation ("Zo", "Zo<k>") and de-embedding ("D<k>"). The display
// texts are resources of the host's user-interface library.
//
// Quantity names are user text: every index is range-checked against the solution, and
// the digits of a compact name may be of any length.
#pragma once

#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/values/Value.h"

class CNetworkDataSolution;

class NetworkDataQuantityParser {
public:
    NetworkDataQuantityParser(CNetworkDataSolution* solution, bool terminalCategories);
    virtual ~NetworkDataQuantityParser() = default;

    // Appends the category list; selector 5 appends only the S (and terminal S) category.
    virtual void GetCategories(void* unused, int selector, std::vector<AString>& out, void* unused2);
    virtual void BuildCategoryList(void* unused = nullptr);

    // Appends every quantity name of the category (VSWR names after each S row with vswr).
    void ListQuantityNames(const AString& category, const AString& unused, std::vector<AString>& out, bool vswr);
    // True when name is a quantity of the solution; the options come out per matrix entry
    // (impedances, ohm) and per port (distances, metre), empty when no option named them.
    bool ParseQuantity(const AString& name, int& kind, int& row, int& col, std::vector<ComplexValue>& impedances,
                       std::vector<ComplexValue>& distances);
    // The category (name and number) of the name's kind; false, 0 and an empty text else.
    bool GetQuantityCategory(const AString& name, AString& categoryName, int& categoryNumber);

    // False for the real quantities (VSWR and the per-port real kinds), true otherwise.
    static bool IsComplexQuantity(const AString& name);
    // The kind of a name by its prefix; compact when the indexes follow the prefix directly.
    static bool ParseQuantityKind(const AString& name, int& kind, bool& compact);

    // The report category number of a kind, and the kind's category name.
    static int CategoryOfKind(int kind);
    static AString CategoryName(int category);

private:
    bool ParseCompactIndexes(const AString& rest, int kind, int& row, int& col) const;
    bool ParseParenthesised(const AString& piece, int kind, int& row, int& col, std::vector<ComplexValue>& impedances,
                            std::vector<ComplexValue>& distances) const;
    bool ParseOptions(const std::vector<AString>& flat, std::vector<ComplexValue>& impedances,
                      std::vector<ComplexValue>& distances) const;
    // The matrix entry an index text names, -1 when none.
    int ResolveEntry(const AString& text) const;

    CNetworkDataSolution* m_Solution;
    std::vector<AString> m_Categories;
    bool m_TerminalCategories;
};
