#pragma once
// The window in which the photo layer shows one photo of the photo service:
// the image in the sizes the server has, zoomed, with the photo's details.

#include <QMainWindow>

#include <string>

class QAction;
class QLabel;
class QScrollArea;
class QSplitter;
class QStatusBar;
class QTextEdit;
class QToolBar;
class QVBoxLayout;
class Photo;
class PhotoClient;

class Ui_GUI_Imageviewer {
public:
    QAction* actionOriginal;
    QAction* actionLarge;
    QAction* actionMedium;
    QAction* actionSmall;
    QAction* actionZoomIn;
    QAction* actionZoomOut;
    QAction* actionZoomOriginal;
    QAction* actionLocr;
    QWidget* centralwidget;
    QVBoxLayout* verticalLayout;
    QSplitter* splitter;
    QScrollArea* scrollArea;
    QLabel* labelPicture;
    QTextEdit* textEdit;
    QStatusBar* statusbar;
    QToolBar* toolBar;
    void setupUi(QMainWindow* window);
};

class WinImageviewer : public QMainWindow, public Ui_GUI_Imageviewer {
    Q_OBJECT
public:
    WinImageviewer(QWidget* parent = nullptr, const QString& name = QStringLiteral("ImageViewer"),
                   Qt::WindowFlags flags = {});
    // Shows the photo for the layer that opened the viewer; false (the
    // window keeps its content) when the server has no size of it.
    bool showPhoto(const void* owner, const Photo* photo);
    void showSize(int size);
    void setClient(PhotoClient* client) { client_ = client; }
    double zoom() const { return zoom_; }
    int currentSize() const { return currentSize_; }
    int available() const { return available_; }

public slots:
    void slotSmallView();
    void slotMediumView();
    void slotLargeView();
    void slotOriginalView();
    void slotZoomIn();
    void slotZoomOut();
    void slotZoomOriginal();
    void slotLocr();

private:
    void loadSize(int size, const char* suffix);
    void applyZoom(double factor);
    PhotoClient* client() const;

    std::string path_, name_, ext_;
    QString photoUrl_;
    std::string server_;
    int available_ = 0;
    int currentSize_ = 1;
    const void* owner_ = nullptr;
    double zoom_ = 1.0;
    PhotoClient* client_ = nullptr;
};
