#include "gui/ObjectManager/WinConvertDialog.h"

#include "LCGeoObj/LCGeoObject.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "app/Prompt.h"

#include <QEvent>
#include <QPainter>
#include <QPolygonF>

#include <iterator>
#include <memory>

namespace {

struct Kind {
    const char* source;       // the label of an object of this kind
    const char* destination;  // the entry that makes an object of this kind
    const char* icon;
};

// By code; code 4 (a point without 2D sign) is neither offered nor shown.
// clang-format off
const Kind kKindTable[] = {
    {QT_TRANSLATE_NOOP("WinConvertDialog", "Bildpunkt"),  QT_TRANSLATE_NOOP("WinConvertDialog", "Bildpunkt"),
     ":/Korvan_Icons/KorvanGUI/Icon/bildpunkt_32.png"},
    {QT_TRANSLATE_NOOP("WinConvertDialog", "Textpunkt"),  QT_TRANSLATE_NOOP("WinConvertDialog", "Textpunkt"),
     ":/Korvan_Icons/KorvanGUI/Icon/textpunkt_32.png"},
    {QT_TRANSLATE_NOOP("WinConvertDialog", "Marker"),     QT_TRANSLATE_NOOP("WinConvertDialog", "Markierung"),
     ":/Korvan_Icons/KorvanGUI/Icon/markierung_32.png"},
    {QT_TRANSLATE_NOOP("WinConvertDialog", "Annotation"), QT_TRANSLATE_NOOP("WinConvertDialog", "Beschriftung"),
     ":/Korvan_Icons/KorvanGUI/Icon/beschriftung_32.png"},
    {nullptr, nullptr, nullptr},
    {QT_TRANSLATE_NOOP("WinConvertDialog", "Linie"),      QT_TRANSLATE_NOOP("WinConvertDialog", "Linie"),
     ":/Korvan_Icons/KorvanGUI/Icon/linie_32.png"},
    {QT_TRANSLATE_NOOP("WinConvertDialog", "Fläche"),     QT_TRANSLATE_NOOP("WinConvertDialog", "Fläche"),
     ":/Korvan_Icons/KorvanGUI/Icon/flaeche_zeichnen.png"},
    {QT_TRANSLATE_NOOP("WinConvertDialog", "Routing"),    nullptr,
     ":/Korvan_Icons/KorvanGUI/Icon/routing_32.png"},
};
// clang-format on

constexpr int kKindCount = static_cast<int>(std::size(kKindTable));

const Kind* kindOf(int code) {
    return code >= 0 && code < kKindCount && kKindTable[code].source ? &kKindTable[code] : nullptr;
}

// What each kind can become, in list order (-1 ends a row). Points and lines
// never convert into each other, and nothing becomes a routed line.
constexpr int kDestinations[][3] = {
    {1, 2, 3},
    {0, 2, 3},
    {0, 1, 3},
    {0, 1, 2},
    {-1, -1, -1},
    {Path::kArea, -1, -1},
    {Path::kLine, -1, -1},
    {Path::kLine, -1, -1},
};
static_assert(std::size(kDestinations) == std::size(kKindTable));

}  // namespace

// ---- the form ---------------------------------------------------------------------------

ConvertDialog::ConvertDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    if (name) setObjectName(QString::fromLatin1(name));
    setModal(modal);
    setupUi(this);
    arrowLabel->setPixmap(arrowPixmap());
    connect(buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(destinationComboBox, &QComboBox::activated, this, &ConvertDialog::slotChooseDestination);
}

QPixmap ConvertDialog::arrowPixmap() {
    QPixmap pixmap(60, 30);
    pixmap.fill(QColor(192, 192, 192));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRect(QRectF(8.0, 12.0, 30.0, 6.0));  // the shaft
    painter.drawPolygon(QPolygonF({QPointF(36.0, 5.0), QPointF(52.0, 15.0), QPointF(36.0, 25.0)}));
    return pixmap;
}

void ConvertDialog::slotChooseDestination(int) {}

void ConvertDialog::slotChooseSource(int) {}

void ConvertDialog::languageChange() {
    retranslateUi(this);
    srcLabel->clear();
    srcPicLabel->clear();
    destPicLabel->clear();
    // The arrow is a picture, not a text: it stays.
    arrowLabel->setPixmap(arrowPixmap());
}

void ConvertDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) languageChange();
    QDialog::changeEvent(event);
}

// ---- the dialog --------------------------------------------------------------------------

WinConvertDialog::WinConvertDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : ConvertDialog(parent, name, modal, flags) {
    for (int code = 0; code < kKinds && code < kKindCount; ++code)
        if (const Kind* kind = kindOf(code))
            icons_[static_cast<size_t>(code)] = QPixmap(QString::fromLatin1(kind->icon));
}

int WinConvertDialog::sourceCode(const LCGeoObject* object) {
    if (!object) return -1;
    if (object->geoObjectType() == 0) return static_cast<const POI*>(object)->drawType2D();
    if (object->geoObjectType() == 1) return static_cast<const Path*>(object)->pathDrawType();
    return -1;
}

int WinConvertDialog::chooseDestination(LCGeoObject* object, QWidget* parent, const char* name, bool modal) {
    const int source = sourceCode(object);
    if (!kindOf(source)) return -1;
    auto dialog = std::make_unique<WinConvertDialog>(
        parent, name, modal, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    dialog->setSourceType(source);
    if (Prompt::exec(*dialog) != QDialog::Accepted) return -1;
    return dialog->destinationType();
}

void WinConvertDialog::setSourceType(int code) {
    destinations_.clear();
    // A second call starts from an empty list, so that entries and codes
    // stay parallel.
    destinationComboBox->clear();
    srcLabel->clear();
    srcPicLabel->clear();
    destPicLabel->clear();
    const Kind* kind = kindOf(code);
    if (!kind) return;
    srcLabel->setText(tr(kind->source));
    srcPicLabel->setPixmap(icons_[static_cast<size_t>(code)]);
    for (int destination : kDestinations[code]) {
        if (destination < 0) break;
        destinationComboBox->insertItem(static_cast<int>(destinations_.size()),
                                        tr(kKindTable[destination].destination));
        destinations_.push_back(destination);
    }
    slotChooseDestination(0);
}

void WinConvertDialog::slotChooseDestination(int index) {
    if (index < 0 || index >= static_cast<int>(destinations_.size())) {
        destPicLabel->clear();
        return;
    }
    destPicLabel->setPixmap(icons_[static_cast<size_t>(destinations_[static_cast<size_t>(index)])]);
}

int WinConvertDialog::destinationType() const {
    const int index = destinationComboBox->currentIndex();
    return index >= 0 && index < static_cast<int>(destinations_.size())
               ? destinations_[static_cast<size_t>(index)]
               : -1;
}
