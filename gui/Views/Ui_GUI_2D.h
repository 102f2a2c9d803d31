/*
 * Builds the 2D map window's form in one pass: setupUi sizes and titles the given main window,
 * gives it a central widget and a status bar, then creates the actions through a local helper that
 * also attaches them to the window. The window is the parent of what is created, so the public
 * pointers only refer to objects that live and die with it. The action pointers have no value
 * until setupUi has run, so nothing may read them earlier. Behaviour is not wired here; code using
 * the form connects the actions' signals.
 */
#pragma once
// The form of the 2D map window: size, title, icon, the central widget, the
// status bar and the window's actions with their texts, tips, keys and icons.

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QMainWindow>
#include <QStatusBar>
#include <QVariant>
#include <QWidget>

// Holds plain pointers and has no destructor, because Qt's parent-child ownership deletes the
// widgets and actions together with the window.
class Ui_GUI_2D {
public:
    QWidget* widget = nullptr;
    QStatusBar* status = nullptr;
    // Unlike the two pointers above, these have no initialiser: before setupUi they are
    // indeterminate, so even a test against nullptr is meaningless.
    QAction *AShowGrid, *AScaleBar, *AViewAll, *A2D3D, *A3D2D, *ACopy, *APrint, *ASave, *APrinterSetup, *AClose,
        *AZoom, *APan, *ADistance, *AArea, *ASelect, *AZoomOut, *AProfile, *APrintLine, *actionAddPointAtEnd,
        *actionAddPointAtBegin, *actionAddPointBeforeCurrentPos, *actionAddPointAfterCurrentPos, *actionDelPoint,
        *actionSplittLine, *actionReverseLine, *actionSetRoutingStart, *actionSetRoutingEnd,
        *actionAddRoutingPoint, *actionEndRouting, *actionRoundTrip, *actionZoomOnSelection, *actionFullscreen,
        *actionSetBridge, *actionDelBridge, *actionShowPhotoLayer, *actionDia;

    // Expects a non-null window that outlives the use of the pointers. It is meant to run once per
    // window, since a second run would add a second set of actions with the same keys and object
    // names.
    void setupUi(QMainWindow* window) {
        window->setObjectName(QStringLiteral("GUI_2D"));
        window->resize(830, 554);
        window->setWindowTitle(tr("2D-Ansicht"));
        window->setWindowIcon(QIcon(QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/2D_modus.png")));
        widget = new QWidget(window);
        widget->setObjectName(QStringLiteral("widget"));
        // The main window takes ownership of its central widget and its status bar, and would
        // delete a previous one when given another.
        window->setCentralWidget(widget);
        status = new QStatusBar(window);
        status->setObjectName(QStringLiteral("status"));
        window->setStatusBar(status);

        // Counts the calls of make, so the order of the calls below matters, not just their
        // content.
        int index = 0;
        // Creates one action and registers it with the window. A null or empty text, tip, key or
        // icon leaves that property at Qt's default; for example, an action without a tip shows
        // its text as tool tip, with a trailing "..." removed.
        auto make = [&](const char* name, const char* text, const char* tip, const char* key, const char* icon,
                        bool checkable) {
            auto* a = new QAction(window);
            a->setObjectName(QString::fromLatin1(name));
            // Only the first 18 actions get the dynamic property "name": AShowGrid is number 0 and
            // APrintLine number 17, while actionAddPointAtEnd, number 18, gets none. Inserting an
            // action further up pushes APrintLine out of this group, so new ones belong after it
            // unless the limit is changed too.
            if (index++ < 18) a->setProperty("name", QString::fromLatin1(name));
            if (text && *text) a->setText(tr(text));
            if (tip && *tip) a->setToolTip(tr(tip));
            if (key && *key) a->setShortcut(QKeySequence(QString::fromLatin1(key)));
            // The file name is decoded as UTF-8, not Latin-1 as the object name and the key are,
            // because some icon names below contain non-ASCII bytes.
            if (icon && *icon)
                a->setIcon(QIcon(QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/") + QString::fromUtf8(icon)));
            a->setCheckable(checkable);
            // Attaching the action to the window makes its shortcut work there even if it is in no
            // menu or tool bar.
            window->addAction(a);
            return a;
        };
        // The tips name keys as on a German keyboard: AltGr stands for Ctrl+Alt and Strg for Ctrl.
        // The key string has to use Qt's English names, so tip and key must be changed together.
        AShowGrid = make("AShowGrid", "Koordinatengitter anzeigen", "Koordinatengitter anzeigen (AltGr+K)",
                         "Ctrl+Alt+K", "grid.png", true);
        AScaleBar = make("AScaleBar", "Maßstabsbalken anzeigen", "Maßstabsbalken anzeigen (AltGr+B)",
                         "Ctrl+Alt+B", "KM_leiste.png", true);
        AViewAll = make("AViewAll", "Gesamtansicht", "Gesamtansicht (AltGr+G)", "Ctrl+Alt+G", "gesamtansicht2.png",
                        false);
        A2D3D = make("A2D3D", "Aktuelle 2D-Position in 3D-Ansicht anzeigen",
                     "Aktuelle 2D-Position in 3D-Ansicht anzeigen (AltGr+3)", "Ctrl+Alt+3", "2d_3d.png", false);
        A3D2D = make("A3D2D", "Aktuelle 3D-Position in 2D-Ansicht anzeigen",
                     "Aktuelle 3D-Position in 2D-Ansicht anzeigen (AltGr+2)", "Ctrl+Alt+2", "3d_2d.png", false);
        ACopy = make("ACopy", "In Zwischenablage kopieren", "In Zwischenablage kopieren (Strg+C)", "Ctrl+C",
                     "zwischenablage.png", false);
        // The status tip is copied from the text already translated, so it has to follow the make
        // call. Qt shows it in the status bar while the pointer is over the action.
        ACopy->setStatusTip(ACopy->text());
        APrint = make("APrint", "Drucken...", "Drucken (Strg+P)", "Ctrl+P", "print.png", false);
        ASave = make("ASave", "Als Bilddatei speichern...", "Als Bilddatei speichern (F8)", "F8", "screenshot.png",
                     false);
        APrinterSetup = make("APrinterSetup", "Druckereinstellungen...", nullptr, nullptr, nullptr, false);
        AClose = make("AClose", "Schließen", "Schließen (Strg+W)", "Ctrl+W", nullptr, false);
        // In "Ctrl+Alt++" the last plus is the key itself and the others are separators;
        // "Ctrl+Alt+-" for AZoomOut works the same way with minus.
        AZoom = make("AZoom", "Karte vergrößern", "Karte vergrößern (AltGr+Plus)", "Ctrl+Alt++", "lupe_in.png",
                     true);
        APan = make("APan", "Karte verschieben", "Karte verschieben (AltGr+V)", "Ctrl+Alt+V", "pan.png", true);
        ADistance = make("ADistance", "Strecke und Winkel messen", "Strecke und Winkel messen (AltGr+S)",
                         "Ctrl+Alt+S", "zirkel.png", true);
        AArea = make("AArea", "Fläche messen", "Fläche messen (AltGr+F)", "Ctrl+Alt+F", "flaeche_messen.png", true);
        ASelect = make("ASelect", "Objekt auswählen", "Objekt auswählen (AltGr+W)", "Ctrl+Alt+W",
                       "Auswahlwerkzeug.png", true);
        // Without a text, QAction::text() falls back to the icon text set on the next line, so
        // menus and buttons still have a caption. AProfile is set up in the same way.
        AZoomOut = make("AZoomOut", nullptr, "Karte verkleinern (AltGr+Minus)", "Ctrl+Alt+-", "lupe_out.png", true);
        AZoomOut->setIconText(tr("Karte verkleinern"));
        AProfile = make("AProfile", nullptr, "Höhenprofil (Alt+H)", "Alt+H", "hoehenprofil.png", false);
        AProfile->setIconText(tr("Höhenprofil"));
        APrintLine = make("APrintLine", "Drucken entlang einer Linie...", nullptr, nullptr, nullptr, false);
        // Decomposed umlauts, as the resource names are stored.
        actionAddPointAtEnd = make("actionAddPointAtEnd", "Punkt am Ende anfügen",
                                   "Punkt am Ende anfügen (Strg+Ende)", nullptr,
                                   "punkt_einfu\xcc\x88gen_am_ende.png", true);
        actionAddPointAtBegin = make("actionAddPointAtBegin", "Punkt am Anfang anfügen",
                                     "Punkt am Anfang anfügen (Strg+Pos1)", nullptr,
                                     "punkt_einfu\xcc\x88gen_am_anfang.png", true);
        // For the point and line editing actions from actionAddPointAtEnd to actionReverseLine the
        // key is named in the tip only: the null key means that setupUi registers no shortcut for
        // them.
        actionAddPointBeforeCurrentPos =
            make("actionAddPointBeforeCurrentPos", "Punkt vor aktueller Position einfügen",
                 "Punkt vor aktueller Position einfügen (Strg+Minus)", nullptr,
                 "punkte_einfu\xcc\x88gen_vor_a_A.png", true);
        actionAddPointAfterCurrentPos =
            make("actionAddPointAfterCurrentPos", "Punkt nach aktueller Position einfügen",
                 "Punkt nach aktueller Position einfügen (Strg+Plus)", nullptr,
                 "punkte_einfu\xcc\x88gen_n_a_A.png", true);
        actionDelPoint = make("actionDelPoint", "Aktuellen Punkt löschen", "Aktuellen Punkt löschen (Entf)",
                              nullptr, "punkt_loeschen.png", false);
        actionSplittLine = make("actionSplittLine", "Linie auftrennen", "Linie auftrennen (Strg+\"Geteilt Durch\")",
                                nullptr, "pfad_splitten.png", false);
        actionReverseLine = make("actionReverseLine", "Anfang / Ende vertauschen",
                                 "Anfang / Ende vertauschen (Strg+Mal)", nullptr, "pfad_umkehren.png", false);
        actionSetRoutingStart = make("actionSetRoutingStart", "Startpunkt definieren",
                                     "Startpunkt definieren (AltGr+Pos1)", "Ctrl+Alt+Home", "flag_start.png", true);
        actionSetRoutingEnd = make("actionSetRoutingEnd", "Zielpunkt definieren", "Zielpunkt definieren (AltGr+Ende)",
                                   "Ctrl+Alt+End", "flag_destination.png", true);
        actionAddRoutingPoint = make("actionAddRoutingPoint", "Zwischenpunkt einfügen",
                                     "Zwischenpunkt einfügen (AltGr+Einfg)", "Ctrl+Alt+Ins", "flag_yellow.png", true);
        actionEndRouting = make("actionEndRouting", "Routing beenden und Pfad in Objektmanager übernehmen",
                                "Routing beenden und Pfad in Objektmanager übernehmen (AltGr+Enter)",
                                "Ctrl+Alt+Return", "flag_End.png", false);
        actionRoundTrip = make("actionRoundTrip", "Rundroute", "Rundroute (AltGr+R)", "Ctrl+Alt+R", "roudtrip.png",
                               true);
        // These shortcuts react while any window of the application is active, where Qt's default
        // would limit them to this window. Their keys must therefore be unique across the whole
        // application, because Qt triggers none of several enabled actions that share a key in the
        // same context.
        for (QAction* a : {actionSetRoutingStart, actionSetRoutingEnd, actionAddRoutingPoint, actionEndRouting,
                           actionRoundTrip})
            a->setShortcutContext(Qt::ApplicationShortcut);
        actionZoomOnSelection = make("actionZoomOnSelection", "Zoom auf Auswahl", "Zoom auf Auswahl (AltGr+A)",
                                     "Ctrl+Alt+A", "auswahl-zoomen.png", false);
        // Starts disabled, which also blocks its shortcut; it stays so until other code enables
        // it.
        actionZoomOnSelection->setEnabled(false);
        actionFullscreen = make("actionFullscreen", "Vollbild", "Vollbild (Alt+V)", "Alt+V", "FullScreen.png", true);
        // Qt would derive the icon text from the text, here "Vollbild"; setting it explicitly puts
        // the key into the caption of tool buttons as well.
        actionFullscreen->setIconText(tr("Vollbild (Alt+V)"));
        actionSetBridge = make("actionSetBridge", "Tunnel / Brücke zwischen zwei selektierten Punkten einrichten",
                               nullptr, nullptr, "tunnel.png", false);
        actionDelBridge = make("actionDelBridge", "Tunnel / Brücke mit selektiertem Punkt löschen", nullptr, nullptr,
                               "tunnel entfernen.png", false);
        actionShowPhotoLayer = make("actionShowPhotoLayer", "Photolayer", nullptr, nullptr, "images.png", true);
        actionDia = make("actionDia", "Diashow mit verknüpften Bild-POIs entlang einer Linie.", nullptr, nullptr,
                         "Diashow.png", false);
    }

    // Looks texts up under the context "GUI_2D", which must match the context in the translation
    // files; without an entry the German source text is returned. The parameter is read as UTF-8,
    // so this file has to stay in that encoding for the umlauts.
    static QString tr(const char* text) { return QCoreApplication::translate("GUI_2D", text); }
};
