#pragma once
// The settings dialog "Einstellungen": a part of the user settings on
// tabbed pages, written back by OK, which also applies and saves them. A few
// controls act at once: the coordinate sub-format, the camera-angle preview,
// the language, "Standard laden", the start-view buttons and the cloud login.
//
// The main window makes one, keeps it and opens it with exec() through the
// prompt interface; it connects sigApplyOptions() to its slotApplyOptions,
// which calls back applyCoordSystem() and applyCoordSubSystem().
//
// What the dialog reaches of the views and the main window goes through
// OptionsPorts; without one installed those parts do nothing.

#include "geometry/core/Points.h"
#include "ui_GUI_Options.h"

#include <QDialog>
#include <QString>

class OptionsPorts {
public:
    virtual ~OptionsPorts();
    // The 3D view's camera: preview of the field of view (redraws), and its
    // eye, point of interest and up vector (false without a 3D view).
    virtual void previewFieldOfView(int degrees) { (void)degrees; }
    virtual bool camera3D(P3D& eye, P3D& poi, P3D& up) {
        (void)eye, (void)poi, (void)up;
        return false;
    }
    // The 2D view's camera: x, y (2D model) and height; false without one.
    virtual bool cameraPosition2D(P3D& position) {
        (void)position;
        return false;
    }
    virtual void setWaitCursor() {}
    virtual void unsetWaitCursor() {}
    // The main window's "project folder chosen by the user" flag.
    virtual void clearProjectFolderFlag() {}
    // The main window's cloud-connection switch and login dialog.
    virtual void switchOffCloudConnection() {}
    virtual int execCloudLogin() { return 0; }
    virtual void reloadCloudLogin() {}
    virtual void clearCloudConnectionLogin() {}
    // Clears the 2D view's photo cache; false without a 2D view.
    virtual bool clearPhotoCache() { return false; }
};

class WinOptions : public QDialog, public Ui_GUI_Options {
    Q_OBJECT

public:
    explicit WinOptions(QWidget* parent = nullptr, OptionsPorts* ports = nullptr);
    ~WinOptions() override;

    void setPorts(OptionsPorts* ports);

    void loadSettings();
    void applySettings();
    void storeCoordSystem();
    void storeCoordSubSystem();
    void saveSettings();
    void applyCoordSystem();
    void applyCoordSubSystem();

    int proxyType() const { return m_proxyType; }
    const QString& customProxyHost() const { return m_customProxyHost; }
    int customProxyPort() const { return m_customProxyPort; }

    // The current 3D camera (with the 3D data set) or 2D position (with the 2D
    // data set; geographic when the product has geo bookmarks, else absolute
    // map coordinates) as the start view; false without the view.
    static bool storeStartView3D(OptionsPorts& ports);
    static bool storeStartView2D(OptionsPorts& ports);

    // The leading decimal digits of a text; 0 when it does not begin with one.
    static int leadingInt(const QString& text);

public slots:
    virtual void slotActivatedCoordSystem(int index);
    virtual void slotActivatedSubSystem(int index);
    virtual void slotApply();
    virtual void slotCancel();
    virtual void slotLoadDefaults();
    virtual void slotScaleFoVMove(int value);
    virtual void slotScaleFoVEdit();
    virtual void slotChooseGridColor();
    virtual void slotScaleMove(int value);
    virtual void slotScaleEdit();
    virtual void slotSmoothingMove(int value);
    virtual void slotSmoothingEdit();
    virtual void slotNewStartPos();
    virtual void slotNewStartPos2D();
    virtual void slotChooseProjectDir();
    virtual void slotChooseTourDir();
    virtual void slotChooseImportDir();
    virtual void slotChooseExportDir();
    virtual void slotLanguageSelection(int index);
    virtual void slotProxyTypeSelection(int index);
    virtual void slotAutoSaveChanged(int state);
    virtual void slotTutAutoStart(int state);
    void slotPhotolayerCacheSizeChanged();
    void slotPhotolayerCacheDir();
    void slotDeletePhotolayerCache();
    void slotResetPhotolayerCacheDir();
    void slotChangeCloudLoginData();
    void slotRemoveCloudLoginData();
    void slotCloudAutoLogin(bool on);
    void slotSwitchProduct();

signals:
    void sigApplyOptions();
    void sigRepaintSurveyMap();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillSubSystems(int system, int current);
    void chooseFolder(QLineEdit* field, const QString& caption);
    void show3DControls(bool on);
    QColor gridColor() const;
    void setGridColor(const QColor& c);
    QString defaultPhotoCacheDir() const;

    OptionsPorts* ports_;
    int m_proxyType = 0;
    QString m_customProxyHost;
    int m_customProxyPort = 0;
};
