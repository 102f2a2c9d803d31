#pragma once
// Reading printed PDF files back with poppler's tools: the page count, the
// text, a page as a picture and where a page has ink.

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace test {

inline QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pdfPages(const QString& file) {
    const QString info = run("pdfinfo", {file});
    for (const QString& line : info.split('\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return 0;
}

// Page n (from 1) at `dpi`, as pdftoppm draws it.
inline QImage pdfPage(const QString& file, int n, int dpi, const QString& stem) {
    run("pdftoppm", {"-r", QString::number(dpi), "-f", QString::number(n), "-l", QString::number(n), "-png",
                     "-singlefile", file, stem});
    return QImage(stem + ".png");
}

// The box of the pixels that are not white.
inline QRect inkBox(const QImage& page) {
    int x0 = page.width(), y0 = page.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qRed(page.pixel(x, y)) < 245 || qGreen(page.pixel(x, y)) < 245 || qBlue(page.pixel(x, y)) < 245) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

}  // namespace test
