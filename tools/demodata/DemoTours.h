#pragma once
// The prepared tours of the demo installation (DemoTours.cpp), in the tour
// folder that the dialog "Projekt auswählen" lists below the installation
// folder. Its folder "Alpen" holds:
//   - two tour projects (kAlpineTours) whose first object, the tour line,
//     links to an HTML page with a picture; page and picture lie beside the
//     projects, the link is relative to the installation folder
//     ("./Projekte/Touren/Alpen/<tour>.htm");
//   - files the dialog does not list: a backup copy of the first project
//     (kBackupTour), a copy of the second with an upper-case suffix
//     (kUpperCaseTour) and a text file (kTourNotes).
// Needs part 1 (the product's version text goes into the projects).

#include <QString>

namespace demo {

struct Options;

inline constexpr char kTourFolder[] = "Projekte/Touren";
inline constexpr char kAlpineFolder[] = "Projekte/Touren/Alpen";
// File stems of the two tours: project "<stem>.vxt", page "<stem>.htm" and
// its picture (a PNG for the first, a JPEG for the second).
inline constexpr char kAlpineTours[2][16] = {"Almrunde", "Gratweg"};
inline constexpr char kBackupTour[] = "tour.backup.vxt";
inline constexpr char kUpperCaseTour[] = "X.VXT";
inline constexpr char kTourNotes[] = "Hinweise.txt";
// The pages' pictures, and their sun: a disc of radius 18 pixels in this
// colour (a QRgb), found nowhere else in them.
inline constexpr int kTourPictureWidth = 400;
inline constexpr int kTourPictureHeight = 220;
inline constexpr unsigned kTourSunColour = 0xFFFFE65A;

bool writeTourProjects(const QString& folder, const Options& options, QString* error);

}  // namespace demo
