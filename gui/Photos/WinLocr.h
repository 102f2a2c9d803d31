#pragma once
// The upload of the selected picture points to the photo service, with the
// stored account and the pictures' visibility.

#include "geometry/core/Points.h"

#include <QDialog>

#include <vector>

class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class PhotoClient;

class Ui_GUI_Locr {
public:
    QGroupBox* groupBox;
    QLabel* label;
    QLineEdit* lineEditLocrUsername;
    QLabel* label_2;
    QLineEdit* lineEditLocrPass;
    QPushButton* pushButtonLocrRegister;
    QPushButton* pushButtonLocrOpen;
    QGroupBox* groupBox_2;
    QLabel* label_3;
    QRadioButton* radioButtonLocrPublic;
    QRadioButton* radioButtonLocrFriends;
    QRadioButton* radioButtonLocrFamily;
    QRadioButton* radioButtonLocrPrivat;
    QDialogButtonBox* buttonBox;
    void setupUi(QDialog* dialog);
};

class WinLocr : public QDialog, public Ui_GUI_Locr {
    Q_OBJECT
public:
    WinLocr(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    // Fills the account and visibility from the settings and runs the
    // dialog; its result.
    int loadSettings();
    // Reports a failed upload; true to go on with the next point.
    bool showUploadError(int code, const QString& pointName, bool singleSelection);
    // The photo service the uploads go to (the process's client by default).
    void setClient(PhotoClient* client) { client_ = client; }

    static constexpr int kPrivacyValues[4] = {1000, 800, 500, 0};

signals:
    void sigUpdatePhotolayerRequestCache(std::vector<P2D> positions);

public slots:
    void slotAccepted();
    void slotLocrRegister();
    void slotLocrOpen();

private:
    QString user_;
    QString password_;
    int visibility_ = 0;
    PhotoClient* client_ = nullptr;
};

// Opens an address of the photo service in the browser: http and https only.
bool openPhotoServiceLink(const QString& address);
