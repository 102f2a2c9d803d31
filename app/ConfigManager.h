#pragma once
// The user's settings for the whole program: start views, display and filter
// options, colours and sizes of new geo objects, coordinate display, GPS
// receiver, default folders, language, height-profile options, caches, proxy,
// start-up and exit behaviour, the stored logins of two online services and
// the map-layer lists.
//
// One process-wide object (instance()), filled from the user's settings file
// "<CFGUSERFILE>.xml" in the current product's user-configuration folder,
// which starts as a copy of the product's default file "<CFGFILE>.xml" in the
// installation folder. The keys, their order, initial values and the values
// taken when a key is missing are in SettingsKeys.h; every setting there has a
// field named after its key and a getter and setter (ConfigValues.h:
// getFieldOfView, setFieldOfView, ..., colours as QColor). Setters raise
// `changed`.
//
// The user file holds logins: it is written readable by its owner only, and
// the logins are stored enciphered with the data cipher of the blob layer.
// GUI thread only.

#include "app/ConfigValues.h"

#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class XML_File;
struct ProductLanguage;

class ConfigManager : public QObject, public ConfigValues {
    Q_OBJECT

public:
    static ConfigManager* instance();

    // The program uses instance(); separate objects serve tools and tests.
    explicit ConfigManager(QObject* parent = nullptr);

    // Reads the user file: the global settings (windowPart false) or the
    // vector-layer state and the window settings (true). A missing user file
    // is first copied from the default file; an unreadable one is kept as
    // "<name>.broken" and replaced by a fresh copy. When that copy cannot be
    // read either, a warning is shown and the settings stay as they were.
    bool load(bool windowPart);
    // Reads the product's default file over the current values.
    bool loadDefaults(bool withWindows);
    // Writes the user file (with the window settings when asked).
    bool save(bool withWindows);
    bool readFile(const QString& path, bool windowPart);
    // Writes atomically; on failure shows "%1 konnte nicht geöffnet werden."
    // and keeps the old file.
    bool writeFile(const QString& path, bool withWindows);
    void readSettings(XML_File section);
    void writeSettings(XML_File section);

    // The user file and the default file of the current product (empty
    // without a current product).
    QString userFilePath() const;
    QString defaultFilePath() const;

    // The window section (WINDOW_SETTINGS with GPS, SEARCH, PDA and PATHS),
    // owned by the main window, which installs these. Unset, nothing is read
    // and an empty section is written.
    using WindowSettingsReader = std::function<bool(XML_File& section)>;
    using WindowSettingsWriter = std::function<void(XML_File& section)>;
    static void setWindowSettingsHooks(WindowSettingsReader reader, WindowSettingsWriter writer);

    // State that is not stored (besides `changed`).
    bool textureSettingsChanged2D() const { return texture2DChanged; }
    void clearTextureSettingsChanged2D() { texture2DChanged = false; }
    bool isProductSwitchRunning() const { return productSwitchRunning; }

    // --- Accessors with behaviour of their own -----------------------------

    // PROJECTDIR, IMPORTDIR, EXPORTDIR; when empty, the current product's
    // project, import and export base.
    QString getProjectDir() const;
    QString getImportDir() const;
    QString getExportDir() const;
    // Raise `changed`; raise the 2D texture flag when the value differs.
    void setMap2DMipmapping(int value);
    void setMap2DTrilinear(int value);
    // Raise `changed` only when the value differs.
    void setAutoSaveConfig(bool value);
    void setAutoSaveView(bool value);

    static int getNumLanguages();
    static const ProductLanguage* getLanguageEntry(int index);
    // The short name the current product gives LANGUAGE; empty when none.
    QString getLanguageShortName() const;
    // Index of LANGUAGE in the product's languages: -1 when it offers no
    // such language, 0 without a current product.
    int getLanguageIndex() const;
    // LANGUAGE = the id of the product's language `index` (when there is
    // one); does not raise `changed`.
    void setLanguageIndex(int index);

    // Map-layer lists; these do not raise `changed`.
    void addUncheckedMapLayer(const std::string& name);
    void removeUncheckedMapLayer(const std::string& name);
    bool isMapLayerUnchecked(const std::string& name) const;
    std::vector<std::string> getUncheckedMapLayers() const { return MAPLAYERUNCHECKED; }
    std::vector<std::string> getMapLayers() const { return MAPLAYER; }
    void setMapLayers(const std::vector<std::string>& layers) { MAPLAYER = layers; }

public slots:
    void slotPreSwitchProduct() { productSwitchRunning = true; }
    void slotSwitchProduct() { productSwitchRunning = false; }

private:
    bool texture2DChanged = false;  // textureSettingsChanged2D
    bool productSwitchRunning = false;
    // The file read last still held a password.
    bool legacyPassword_ = false;
};
