#pragma once
// The start-up splash: the title picture, frameless, centred on the primary
// screen's available area, shaped by the picture's mask. A picture that
// cannot be read leaves the widget hidden.

#include <QPixmap>
#include <QString>
#include <QWidget>

class WLoading : public QWidget {
    Q_OBJECT

public:
    WLoading(QWidget* parent, const char* name, const QString& pictureFile);

    const QPixmap& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};
