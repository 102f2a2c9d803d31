#pragma once
// The paths of the tour service's calls, as the tests serve them from the
// loopback server.
#include <QString>

namespace cloudpaths {

inline const QString kLogin = QStringLiteral("/SessionService.asmx/startAccountSessionWithoutDevice");
inline const QString kChanged = QStringLiteral("/TourService.asmx/getChanged");
inline const QString kTours = QStringLiteral("/TourService.asmx/getTours");
inline const QString kSave = QStringLiteral("/TourService.asmx/saveTours");
inline const QString kDelete = QStringLiteral("/TourService.asmx/deleteTour");

}  // namespace cloudpaths
