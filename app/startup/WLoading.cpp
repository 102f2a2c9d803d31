#include "app/startup/WLoading.h"

#include <QBitmap>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QScreen>

namespace {

// The format a picture's first bytes name (PNG, JPEG), else none.
QByteArray formatBySignature(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return {};
    const QByteArray head = in.read(8);
    if (head.startsWith("\x89PNG\r\n\x1a\n")) return QByteArrayLiteral("png");
    if (head.startsWith("\xff\xd8\xff")) return QByteArrayLiteral("jpeg");
    return {};
}

}  // namespace

WLoading::WLoading(QWidget* parent, const char* name, const QString& pictureFile)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QString::fromLatin1(name));
    // The format comes from the content (the file's suffix names none). The
    // usual formats are told by their first bytes: asking every image
    // plugin whether it can read the file would load all of them while the
    // program starts.
    QImageReader reader(pictureFile, formatBySignature(pictureFile));
    if (reader.format().isEmpty())
        reader.setDecideFormatFromContent(true);
    else
        reader.setAutoDetectImageFormat(false);
    // A splash is small; a huge picture is no title picture.
    if (reader.size().isValid() &&
        static_cast<qint64>(reader.size().width()) * reader.size().height() <= 64 << 20)
        picture_ = QPixmap::fromImageReader(&reader);
    if (picture_.isNull()) return;
    resize(picture_.size());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.left() + (area.width() - frameGeometry().width()) / 2,
             area.top() + (area.height() - frameGeometry().height()) / 2);
    }
    setAttribute(Qt::WA_TranslucentBackground);
    if (picture_.hasAlphaChannel()) setMask(picture_.mask());
    update();
    show();
}

void WLoading::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(QRect(0, 0, picture_.width(), picture_.height()), picture_.toImage());
}
