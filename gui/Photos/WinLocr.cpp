#include "gui/Photos/WinLocr.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "app/ShellOpen.h"
#include "photos/Locr.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

bool openPhotoServiceLink(const QString& address) {
    const QUrl url(address.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) return false;
    return shellOpen(url.toString(), 1) != 0;
}

namespace {

// The picture file of a picture point; empty for other objects.
QString pictureFile(LCGeoObject* object) {
    if (object->geoObjectType() != 0 || static_cast<POI*>(object)->drawType2D() != 0) return {};
    bool ok = false;
    const QString file = static_cast<POI*>(object)->picFileName(0, &ok);
    return ok ? file : QString();
}

}  // namespace

void Ui_GUI_Locr::setupUi(QDialog* dialog) {
    dialog->setObjectName(QStringLiteral("GUI_Locr"));
    dialog->setFixedSize(398, 270);
    dialog->setWindowTitle(QStringLiteral("Locr"));
    groupBox = new QGroupBox(QObject::tr("Benutzereinstellungen"), dialog);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setGeometry(10, 10, 378, 110);
    label = new QLabel(QObject::tr("Benutzername:"), groupBox);
    label->setGeometry(10, 25, 100, 22);
    lineEditLocrUsername = new QLineEdit(groupBox);
    lineEditLocrUsername->setObjectName(QStringLiteral("lineEditLocrUsername"));
    lineEditLocrUsername->setGeometry(115, 25, 150, 22);
    label_2 = new QLabel(QObject::tr("Passwort:"), groupBox);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setGeometry(10, 60, 100, 22);
    lineEditLocrPass = new QLineEdit(groupBox);
    lineEditLocrPass->setObjectName(QStringLiteral("lineEditLocrPass"));
    lineEditLocrPass->setEchoMode(QLineEdit::Password);
    lineEditLocrPass->setGeometry(115, 60, 150, 22);
    pushButtonLocrRegister = new QPushButton(QObject::tr("Registrieren"), groupBox);
    pushButtonLocrRegister->setObjectName(QStringLiteral("pushButtonLocrRegister"));
    pushButtonLocrRegister->setToolTip(QObject::tr("Bei Locr registrieren"));
    pushButtonLocrRegister->setGeometry(275, 25, 95, 24);
    pushButtonLocrOpen = new QPushButton(QObject::tr("Locr öffnen"), groupBox);
    pushButtonLocrOpen->setObjectName(QStringLiteral("pushButtonLocrOpen"));
    pushButtonLocrOpen->setToolTip(QObject::tr("Homepage von Locr öffnen"));
    pushButtonLocrOpen->setGeometry(275, 60, 95, 24);
    groupBox_2 = new QGroupBox(QObject::tr("Bilder"), dialog);
    groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
    groupBox_2->setGeometry(10, 125, 378, 100);
    label_3 = new QLabel(QObject::tr("Status:"), groupBox_2);
    label_3->setObjectName(QStringLiteral("label_3"));
    label_3->setGeometry(10, 20, 100, 22);
    auto* column = new QWidget(groupBox_2);
    column->setGeometry(115, 12, 200, 86);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto radio = [&](const char* name, const QString& text) {
        auto* b = new QRadioButton(text, column);
        b->setObjectName(QLatin1String(name));
        layout->addWidget(b);
        return b;
    };
    radioButtonLocrPublic = radio("radioButtonLocrPublic", QObject::tr("Öffentlich"));
    radioButtonLocrFriends = radio("radioButtonLocrFriends", QObject::tr("Freunde"));
    radioButtonLocrFamily = radio("radioButtonLocrFamily", QObject::tr("Familie"));
    radioButtonLocrPrivat = radio("radioButtonLocrPrivat", QObject::tr("Privat"));
    radioButtonLocrPrivat->setChecked(true);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setGeometry(10, 232, 378, 30);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

WinLocr::WinLocr(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
    setupUi(this);
    connect(this, &QDialog::accepted, this, &WinLocr::slotAccepted);
    connect(pushButtonLocrRegister, &QPushButton::clicked, this, &WinLocr::slotLocrRegister);
    connect(pushButtonLocrOpen, &QPushButton::clicked, this, &WinLocr::slotLocrOpen);
}

int WinLocr::loadSettings() {
    ConfigManager* config = ConfigManager::instance();
    user_ = config->getLocrUser();
    password_ = config->getLocrPassword();
    visibility_ = config->getLocrData3();
    switch (visibility_) {
        case 1:
            radioButtonLocrFamily->setChecked(true);
            break;
        case 2:
            radioButtonLocrFriends->setChecked(true);
            break;
        case 3:
            radioButtonLocrPublic->setChecked(true);
            break;
        default:
            radioButtonLocrPrivat->setChecked(true);
            break;
    }
    lineEditLocrUsername->setText(user_);
    lineEditLocrPass->setText(password_);
    return Prompt::exec(*this);
}

void WinLocr::slotLocrRegister() {
    if (Product* p = Product::current()) openPhotoServiceLink(p->getLocrRegister());
}

void WinLocr::slotLocrOpen() {
    if (Product* p = Product::current()) openPhotoServiceLink(p->getLocrHome());
}

bool WinLocr::showUploadError(int code, const QString& pointName, bool singleSelection) {
    QString reason;
    switch (code) {
        case 1:
            reason = tr("Konnte Bilddatei nicht lesen.");
            break;
        case 2:
            reason = tr("Probleme mit der Internetverbindung.");
            break;
        case 3:
            reason = tr("Bilddatei konnte nicht übertragen werden.");
            break;
        case 100:
            reason = tr("Datenbankfehler.");
            break;
        case 101:
        case 207:
            reason = tr("Zugriff verweigert.");
            break;
        case 205:
            reason = tr("Benutzername unbekannt.");
            break;
        case 206:
            reason = tr("Fehler bei der Authentifizierung.");
            break;
        case 209:
            reason = tr("Falsches Dateiformat.");
            break;
        case 210:
            reason = tr("Uploadlimit erreicht.");
            break;
        default:
            reason = tr("Sonstiger Fehler.");
            break;
    }
    if (singleSelection) {
        Prompt::current().show(
            Prompt::Critical, this, tr("Fehler beim Export zu Locr"),
            tr("Der POI \"%1\" konnte nicht exportiert werden.\nUrsache: %2").arg(pointName, reason),
            QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    const QMessageBox::StandardButton answer =
        Prompt::current().show(Prompt::Critical, this, tr("Fehler beim Export zu Locr"),
                               tr("Der POI \"%1\" konnte nicht exportiert werden.\nUrsache: %2\nSoll mit der "
                                  "Übertragung fortgefahren "
                                  "werden?")
                                   .arg(pointName, reason),
                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    return answer == QMessageBox::Yes;
}

void WinLocr::slotAccepted() {
    user_ = lineEditLocrUsername->text();
    password_ = lineEditLocrPass->text();
    visibility_ = radioButtonLocrPublic->isChecked()    ? 3
                  : radioButtonLocrFriends->isChecked() ? 2
                  : radioButtonLocrFamily->isChecked()  ? 1
                                                        : 0;
    ConfigManager* config = ConfigManager::instance();
    config->setLocrUser(user_);
    config->setLocrPassword(password_);
    config->setLocrData3(visibility_);

    const QList<LCGeoObject*> selected = GeoObjectManager::instance()->selectedObjects();
    PhotoClient* client = client_ ? client_ : Locr::instance();
    if (!client_) {
        Locr::instance()->setUser(user_.toStdString());
        Locr::instance()->setPassword(password_.toStdString());
    }
    QProgressDialog progress(tr("Ausgewählte Bilder werden zu Locr hochgeladen..."), tr("Abbrechen"), 0,
                             int(selected.size()));
    progress.setWindowModality(Qt::WindowModal);
    progress.setValue(0);
    // The picture points with a file, to tell a cancelled run from a whole one.
    int withFile = 0;
    for (LCGeoObject* object : selected) withFile += !pictureFile(object).isEmpty();
    int pictures = 0, uploaded = 0;
    bool cancelled = false;
    std::vector<P2D> positions;
    for (LCGeoObject* object : selected) {
        if (progress.wasCanceled()) {
            cancelled = true;
            break;
        }
        const QString file = pictureFile(object);
        if (file.isEmpty()) continue;
        auto* poi = static_cast<POI*>(object);
        ++pictures;
        const P2D at = poi->geoPosition();
        if (client->uploadPhoto(poi->name().toStdString(), file.toStdString(), at.x, at.y,
                                kPrivacyValues[visibility_])) {
            ++uploaded;
            progress.setValue(uploaded);
            QApplication::processEvents();
            positions.push_back(at);
        } else if (!showUploadError(client->lastErrorCode(), poi->name(), selected.size() == 1)) {
            break;
        }
    }
    if (!progress.wasCanceled()) progress.reset();
    if (pictures == 0 && !cancelled) {
        // Nothing was sent: not a success.
        Prompt::current().show(Prompt::Information, nullptr, tr("Locr Upload"),
                               tr("Keiner der ausgewählten Bildpunkte hat eine Bilddatei."), QMessageBox::Ok,
                               QMessageBox::Ok);
    } else if (uploaded == pictures && !cancelled) {
        Prompt::current().show(Prompt::Information, nullptr, tr("Locr Upload"),
                               tr("Locr Upload war erfolgreich!"), QMessageBox::Ok, QMessageBox::Ok);
    } else if (cancelled && withFile > 0 && uploaded < withFile) {
        Prompt::current().show(
            Prompt::Information, nullptr, tr("Locr Upload"),
            tr("Locr Upload war nicht erfolgreich! Es wurden nicht alle Bilder übertragen!"), QMessageBox::Ok,
            QMessageBox::Ok);
    }
    if (!positions.empty()) emit sigUpdatePhotolayerRequestCache(positions);
}
