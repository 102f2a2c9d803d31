#pragma once
// The keys of the settings file's GLOBAL_SETTINGS section, in the order in
// which they are written and read. This one table gives ConfigManager its
// fields (named after the keys), its initial values, its plain accessors and
// its reading and writing.
//
// GLIDORA_SETTING(type, KEY, Name, access, initial, whenMissing, keptOnSwitch)
//   type         Int, Bool, Double, Float, String, Point (P3D), Color
//                (RGBAColor, exchanged as QColor), Secret (a login, stored
//                enciphered), Password (kept in the desktop keyring, never in
//                the file; see PasswordStore) or List (of 8-bit names)
//   KEY          the element name and the field name
//   Name         accessors getName / setName
//   access       PLAIN: getter and setter (the setter raises `changed`);
//                GET: getter only, SET: setter only, NONE: none (those are
//                written by hand in ConfigManager)
//   initial      the value before any file is read
//   whenMissing  the value taken when the element is missing or unreadable; an
//                expression over the fields, so KEY itself means "keep the
//                current value" and an earlier key means "that key as just
//                read". Secrets, passwords and lists always keep their value.
//   keptOnSwitch 1: not read while a product switch runs

#define GLIDORA_SETTINGS(X)                                                                                  \
    X(Double, START_ACTX, StartActX, PLAIN, 0.0, 0.0, 0)                                                     \
    X(Double, START_ACTY, StartActY, PLAIN, 0.0, 0.0, 0)                                                     \
    X(Int, START_DATA, StartData, PLAIN, 0, 0, 0)                                                            \
    X(Point, START_EYE, StartEye, PLAIN, P3D(0, 0, 0), P3D(0, 0, 0), 0)                                      \
    X(Point, START_POI, StartPoi, PLAIN, P3D(0, 0, 0), P3D(1, 0, 0), 0)                                      \
    X(Point, START_UP, StartUp, PLAIN, P3D(0, 0, 0), P3D(0, 0, 1), 0)                                        \
    X(Point, START_VIEW_2D, StartView2D, PLAIN, P3D(0, 0, 0), P3D(0, 0, 0), 0)                               \
    X(Point, START_VIEW_2D_GEO, StartView2DGeo, PLAIN, P3D(0, 0, 0), P3D(0, 0, 0), 0)                        \
    X(Int, START_DATA_2D, StartData2D, PLAIN, 0, 0, 0)                                                       \
    X(String, QMFILE, QmFile, PLAIN, QString(), QString(), 0)                                                \
    X(Int, MIPMAPPING, Mipmapping, PLAIN, 0, 0, 0)                                                           \
    X(Int, TRILINEAR, Trilinear, PLAIN, 0, 0, 0)                                                             \
    X(Int, USE_LOWRES, UseLowRes, PLAIN, 0, 0, 0)                                                            \
    X(Int, SHOW_TOOLBAR, ShowToolbar, PLAIN, 0, 0, 0)                                                        \
    X(Int, USE_BIG_ICONS, UseBigIcons, PLAIN, 0, 0, 0)                                                       \
    X(Int, SHOW_COORDS, ShowCoords, PLAIN, 0, 0, 0)                                                          \
    X(Int, SHOW_LEVEL, ShowLevel, PLAIN, 0, 0, 0)                                                            \
    X(Int, SHOW_HEIGHT, ShowHeight, PLAIN, 0, 0, 0)                                                          \
    X(Int, MAP2D_BILINEAR, Map2DBilinear, PLAIN, 0, 0, 0)                                                    \
    X(Int, MAP2D_MIPMAPPING, Map2DMipmapping, GET, 0, 0, 0)                                                  \
    X(Int, MAP2D_TRILINEAR, Map2DTrilinear, GET, 0, 0, 0)                                                    \
    X(Int, MAP2D_MASSSTAB, Map2DMassstab, PLAIN, 0, 0, 1)                                                    \
    X(Int, MAP2D_LINK2D3D, Map2DLink2D3D, PLAIN, 0, 0, 0)                                                    \
    X(Int, MAP2D_SHOW3D2D, Map2DShow3D2D, PLAIN, 0, 0, 0)                                                    \
    X(Int, MAP2D_GRID, Map2DGrid, PLAIN, 0, 0, 1)                                                            \
    X(Bool, MAP2D_SHOWSTATE, Map2DShowState, PLAIN, true, MAP2D_SHOWSTATE, 0)                                \
    X(Bool, MAP2D_SHOWRUBBERBAND, Map2DShowRubberBand, PLAIN, true, MAP2D_SHOWRUBBERBAND, 0)                 \
    X(Int, FIELD_OF_VIEW, FieldOfView, PLAIN, 45, 0, 0)                                                      \
    X(Color, GRIDCOLOR, GridColor, PLAIN, RGBAColor(1, 0, 0, 1), GRIDCOLOR, 0)                               \
    X(String, VECTORSETTINGS, VectorSettings, PLAIN, QString(), QString(), 0)                                \
    X(Double, PATHWIDTH, PathWidth, PLAIN, 1.0, PATHWIDTH, 0)                                                \
    X(Color, PATHCOLOR1, PathColor1, PLAIN, RGBAColor(1, 0, 0, 1), PATHCOLOR1, 0)                            \
    X(Color, PATHCOLOR2, PathColor2, PLAIN, RGBAColor(1, 1, 0, 1), PATHCOLOR2, 0)                            \
    X(Color, PATHCOLOR3, PathColor3, PLAIN, RGBAColor(1, 0, 1, 1), PATHCOLOR3, 0)                            \
    X(Double, PATHALPHA, PathAlpha, PLAIN, 1.0, PATHALPHA, 0)                                                \
    X(Double, ROUTINGPATHWIDTH, RoutingPathWidth, PLAIN, 1.0, PATHWIDTH, 0)                                  \
    X(Color, ROUTINGPATHCOLOR1, RoutingPathColor1, PLAIN, RGBAColor(1, 1, 1, 1), PATHCOLOR1, 0)              \
    X(Color, ROUTINGPATHCOLOR2, RoutingPathColor2, PLAIN, RGBAColor(1, 1, 1, 1), PATHCOLOR2, 0)              \
    X(Color, ROUTINGPATHCOLOR3, RoutingPathColor3, PLAIN, RGBAColor(1, 1, 1, 1), PATHCOLOR3, 0)              \
    X(Double, ROUTINGPATHALPHA, RoutingPathAlpha, PLAIN, 1.0, PATHALPHA, 0)                                  \
    X(Color, AREACOLOR, AreaColor, PLAIN, RGBAColor(1, 0, 0, 1), AREACOLOR, 0)                               \
    X(Color, AREAPOINTCOLOR, AreaPointColor, PLAIN, RGBAColor(1, 1, 0, 1), AREAPOINTCOLOR, 0)                \
    X(Color, AREAMARKERCOLOR, AreaMarkerColor, PLAIN, RGBAColor(1, 0, 1, 1), AREAMARKERCOLOR, 0)             \
    X(Double, AREAPOINTSIZE, AreaPointSize, PLAIN, 1.0, AREAPOINTSIZE, 0)                                    \
    X(Double, AREAALPHA, AreaAlpha, PLAIN, 0.5, AREAALPHA, 0)                                                \
    X(Color, ANNOTATIONSCOLOR, AnnotationsColor, PLAIN, RGBAColor(0, 0, 0, 1), ANNOTATIONSCOLOR, 0)          \
    X(Color, ANNOTATIONSBACKCOLOR, AnnotationsBackColor, PLAIN, RGBAColor(1, 1, 0, 1), ANNOTATIONSBACKCOLOR, \
      0)                                                                                                     \
    X(Double, ANNOTATIONSALPHA, AnnotationsAlpha, PLAIN, 1.0, ANNOTATIONSALPHA, 0)                           \
    X(Double, ANNOTATIONSSIZE, AnnotationsSize, PLAIN, 1.0, ANNOTATIONSSIZE, 0)                              \
    X(Double, PICPOIALPHA, PicPoiAlpha, PLAIN, 1.0, PICPOIALPHA, 0)                                          \
    X(Double, PICPOIDISTANCE, PicPoiDistance, PLAIN, 1.0, PICPOIDISTANCE, 0)                                 \
    X(Double, PICPOISIZE2D, PicPoiSize2D, PLAIN, 1.0, PICPOISIZE2D, 0)                                       \
    X(Double, PICPOISIZE3D, PicPoiSize3D, PLAIN, 1.0, PICPOISIZE3D, 0)                                       \
    X(Int, PICPOIBORDER, PicPoiBorder, PLAIN, 0, PICPOIBORDER, 0)                                            \
    X(Int, PICPOIARROW, PicPoiArrow, PLAIN, 0, PICPOIARROW, 0)                                               \
    X(Color, PICPOIBORDERCOLOR, PicPoiBorderColor, PLAIN, RGBAColor(0, 0, 0, 1), PICPOIBORDERCOLOR, 0)       \
    X(Color, PICPOIARROWCOLOR, PicPoiArrowColor, PLAIN, RGBAColor(1, 1, 1, 1), PICPOIARROWCOLOR, 0)          \
    X(Double, TEXTPOIALPHA, TextPoiAlpha, PLAIN, 1.0, TEXTPOIALPHA, 0)                                       \
    X(Double, TEXTPOIDISTANCE, TextPoiDistance, PLAIN, 1.0, TEXTPOIDISTANCE, 0)                              \
    X(Double, TEXTPOISIZE2D, TextPoiSize2D, PLAIN, 1.0, TEXTPOISIZE2D, 0)                                    \
    X(Double, TEXTPOISIZE3D, TextPoiSize3D, PLAIN, 1.0, TEXTPOISIZE3D, 0)                                    \
    X(Int, TEXTPOIBORDER, TextPoiBorder, PLAIN, 0, TEXTPOIBORDER, 0)                                         \
    X(Int, TEXTPOIARROW, TextPoiArrow, PLAIN, 0, TEXTPOIARROW, 0)                                            \
    X(Color, TEXTPOIBORDERCOLOR, TextPoiBorderColor, PLAIN, RGBAColor(0, 0, 0, 1), TEXTPOIBORDERCOLOR, 0)    \
    X(Color, TEXTPOIARROWCOLOR, TextPoiArrowColor, PLAIN, RGBAColor(1, 1, 1, 1), TEXTPOIARROWCOLOR, 0)       \
    X(Color, TEXTPOITEXTCOLOR, TextPoiTextColor, PLAIN, RGBAColor(0, 0, 0, 1), TEXTPOITEXTCOLOR, 0)          \
    X(Color, TEXTPOIBACKCOLOR, TextPoiBackColor, PLAIN, RGBAColor(1, 1, 0, 1), TEXTPOIBACKCOLOR, 0)          \
    X(Double, MARKERALPHA, MarkerAlpha, PLAIN, 1.0, MARKERALPHA, 0)                                          \
    X(Double, MARKERSIZE, MarkerSize, PLAIN, 1.0, MARKERSIZE, 0)                                             \
    X(Int, MARKERBORDER, MarkerBorder, PLAIN, 0, MARKERBORDER, 0)                                            \
    X(Int, MARKERTYPE, MarkerType, PLAIN, 0, MARKERTYPE, 0)                                                  \
    X(Color, MARKERBORDERCOLOR, MarkerBorderColor, PLAIN, RGBAColor(0, 0, 0, 1), MARKERBORDERCOLOR, 0)       \
    X(Color, MARKERBACKCOLOR, MarkerBackColor, PLAIN, RGBAColor(1, 1, 0, 1), MARKERBACKCOLOR, 0)             \
    X(Int, COORD_SYSTEM, CoordSystem, PLAIN, 0, 0, 0)                                                        \
    X(Int, COORD_SUBSYSTEM, CoordSubSystem, PLAIN, 0, 0, 0)                                                  \
    X(Int, SCALEZ, ScaleZ, PLAIN, 100, 0, 0)                                                                 \
    X(Int, SMOOTHING, Smoothing, PLAIN, 100, 0, 0)                                                           \
    X(Int, COMPORT, ComPort, PLAIN, 0, 0, 0)                                                                 \
    X(Int, BAUDRATE, BaudRate, PLAIN, 0, 0, 0)                                                               \
    X(Int, GPSUPDATEINTERVALL, GpsUpdateIntervall, PLAIN, 0, 0, 0)                                           \
    X(Int, GPSMAXWAYPOINTS, GpsMaxWaypoints, PLAIN, 0, 0, 0)                                                 \
    X(Int, GPSMAXTRACKPOINTS, GpsMaxTrackpoints, PLAIN, 0, 0, 0)                                             \
    X(Int, SURVEYMAP, SurveyMap, PLAIN, 0, 0, 0)                                                             \
    X(Int, SHOW_HEIGHT2D, ShowHeight2D, PLAIN, 0, 0, 0)                                                      \
    X(Bool, SHOW_TUTORIAL_ON_START, ShowTutorialOnStart, PLAIN, true, false, 0)                              \
    X(String, PROJECTDIR, ProjectDir, SET, QString(), QString(), 0)                                          \
    X(String, TOURDIR, TourDir, PLAIN, QString(), QString(), 0)                                              \
    X(String, IMPORTDIR, ImportDir, SET, QString(), QString(), 0)                                            \
    X(String, EXPORTDIR, ExportDir, SET, QString(), QString(), 0)                                            \
    X(String, PICVIEWER, PicViewer, PLAIN, QString(), QString(), 0)                                          \
    X(Int, LANGUAGE, Language, PLAIN, 0, 0, 0)                                                               \
    X(Float, HP_GRADIENT_SPEED, HpGradientSpeed, PLAIN, 10.0f, HP_GRADIENT_SPEED, 0)                         \
    X(Float, HP_DESCENT_SPEED, HpDescentSpeed, PLAIN, 10.0f, HP_DESCENT_SPEED, 0)                            \
    X(Float, HP_PLAIN_SPEED, HpPlainSpeed, PLAIN, 10.0f, HP_PLAIN_SPEED, 0)                                  \
    X(Double, HP_FILTER_WIDTH, HpFilterWidth, PLAIN, 0.0, HP_FILTER_WIDTH, 0)                                \
    X(Bool, HP_SINGLEACCEL, HpSingleAccel, PLAIN, false, HP_SINGLEACCEL, 0)                                  \
    X(Bool, HP_SINGLEDATA, HpSingleData, PLAIN, true, HP_SINGLEDATA, 0)                                      \
    X(Bool, HP_TIME, HpTime, PLAIN, false, HP_TIME, 0)                                                       \
    X(Bool, HP_PACE, HpPace, PLAIN, false, HP_PACE, 0)                                                       \
    X(Int, HP_VISIBLE, HpVisible, PLAIN, 1, HP_VISIBLE, 0)                                                   \
    X(Int, TEXTURECACHE, TextureCache, PLAIN, -1, -1, 0)                                                     \
    X(Int, PROXY_TYPE, ProxyType, PLAIN, 0, 0, 0)                                                            \
    X(String, PROXY_HOSTNAME, ProxyHostName, PLAIN, QString(), QString(), 0)                                 \
    X(Int, PROXY_PORT, ProxyPort, PLAIN, 0, 0, 0)                                                            \
    X(Bool, AUTOARRANGE, AutoArrange, PLAIN, false, false, 0)                                                \
    X(Bool, AUTOSAVECONFIG, AutoSaveConfig, GET, false, false, 0)                                            \
    X(Bool, AUTOSAVEVIEW, AutoSaveView, GET, false, false, 0)                                                \
    X(Bool, SAVEAlWAYSASVXTV2, SaveAlwaysAsVxtV2, PLAIN, false, false, 0)                                    \
    X(Bool, SHOWOVERVIEWMAP3D, ShowOverviewMap3D, PLAIN, true, true, 0)                                      \
    X(Bool, SHOWOVERVIEWMAP2D, ShowOverviewMap2D, PLAIN, true, true, 0)                                      \
    X(Bool, CHECKUPDATES, CheckUpdates, PLAIN, true, true, 0)                                                \
    X(Secret, LOCRDATA1, LocrUser, PLAIN, QString(), LOCRDATA1, 0)                                           \
    X(Password, LOCRDATA2, LocrPassword, PLAIN, QString(), LOCRDATA2, 0)                                     \
    X(Int, LOCRDATA3, LocrData3, PLAIN, 0, 0, 0)                                                             \
    X(Int, PHOTOLAYERCACHESIZE, PhotoLayerCacheSize, PLAIN, 0, 0, 0)                                         \
    X(String, PHOTOLAYERCACHEDIR, PhotoLayerCacheDir, PLAIN, QString(), QString(), 0)                        \
    X(Int, MOUSEWHEELFUNC, MouseWheelFunc, PLAIN, 0, 0, 0)                                                   \
    X(Secret, CLOUDDATA1, CloudEmail, PLAIN, QString(), CLOUDDATA1, 0)                                       \
    X(Password, CLOUDDATA2, CloudPassword, PLAIN, QString(), CLOUDDATA2, 0)                                  \
    X(Bool, CLOUDAUTOLOGIN, CloudAutoLogin, PLAIN, false, false, 0)                                          \
    X(String, STARTINFO_FILENAME, StartInfoFileName, PLAIN, QString(), QString(), 0)                         \
    X(Bool, STARTINFO_SHOW, StartInfoShow, PLAIN, false, false, 0)                                           \
    X(List, MAPLAYERUNCHECKED, UncheckedMapLayers, NONE, std::vector<std::string>(), MAPLAYERUNCHECKED, 0)   \
    X(List, MAPLAYER, MapLayers, NONE, std::vector<std::string>(), MAPLAYER, 0)                              \
    X(Bool, SHOWREGIONBOUNDARIES, ShowRegionBoundaries, PLAIN, true, true, 1)
