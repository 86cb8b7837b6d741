// Stands for the string resources of the host's user-interface library that modules load
// by number (report category names, quantity-name patterns and formats).
#pragma once

#include "platform/host/core/AString.h"

enum : unsigned {
    // Network quantities: category name, name pattern ("prefix(*)"), name format.
    kUIStrGammaCategory = 1192, kUIStrGammaPattern = 1193, kUIStrGammaFormat = 1194,
    kUIStrPMatrixCategory = 1197, kUIStrPMatrixPattern = 1198, kUIStrPMatrixFormat = 1199,
    kUIStrZoCategory = 1200, kUIStrZoPattern = 1201, kUIStrZoFormat = 1202,
    kUIStrSCategory = 1203, kUIStrSPattern = 1204, kUIStrSFormat = 1205,
    kUIStrPortReal2Category = 1206, kUIStrPortReal2Pattern = 1207,
    kUIStrTermGammaCategory = 1208, kUIStrTermGammaPattern = 1209, kUIStrTermGammaFormat = 1210,
    kUIStrTermZoCategory = 1212, kUIStrTermZoPattern = 1213, kUIStrTermZoFormat = 1214,
    kUIStrTermSCategory = 1215, kUIStrTermSPattern = 1216, kUIStrTermSFormat = 1217,
    kUIStrPortReal1Category = 1218, kUIStrPortReal1Pattern = 1219,
    kUIStrTermYCategory = 1220, kUIStrTermYPattern = 1221, kUIStrTermYFormat = 1222,
    kUIStrTermZCategory = 1223, kUIStrTermZPattern = 1224, kUIStrTermZFormat = 1225,
    kUIStrTMatrixCategory = 1226, kUIStrTMatrixPattern = 1227, kUIStrTMatrixFormat = 1228,
    kUIStrVSWRPattern = 1230, kUIStrVSWRFormat = 1231,
    kUIStrYCategory = 1232, kUIStrYPattern = 1233, kUIStrYFormat = 1234,
    kUIStrZCategory = 1235, kUIStrZPattern = 1236, kUIStrZFormat = 1237,
};

// The user-interface library's text of a resource number; empty when it has none.
AString GetUIResString(unsigned id);
