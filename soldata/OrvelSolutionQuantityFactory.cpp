#include "soldata/OrvelSolutionQuantity.h"

OrvelSolutionQuantity* CreateSolutionQuantity(const AString&, const AString&, const AString&, const int&,
                                              orvel::sdf_reader_interface*)
{
    return nullptr;
}
