#pragma once
// The phone link dialog: pairs the program with the Roamly phone app on the
// local network (search, connect, pairing code), then sends the current map
// section and/or lines to the phone or fetches the phone's tours as new
// lines. Two flavours, Android and iPhone, differ in a few texts and in the
// map export they start. The object manager makes one of each; the device
// selector and the object manager's commands open them with startConnect.
// The protocol is PhoneLinkProtocol, the transport Connection.

#include "ui_GUI_AndroidIPhoneConnect.h"

#include <QByteArray>
#include <QWidget>

class Connection;
class PhoneLinkProtocol;
class QBuffer;
class QIODevice;
class QPropertyAnimation;
class QTimer;

class WinAndroidIPhoneConnect : public QWidget, public Ui_GUI_AndroidIPhoneConnect {
    Q_OBJECT
public:
    // The pages of the stacked widget.
    enum Page { SearchPage = 0, ConnectingPage = 1, CodePage = 2, ChoicePage = 3 };
    // Where the help button of the search page ends when it has slid in.
    static constexpr int kHelpButtonY = 110;

    // `link` null: Connection::instance().
    explicit WinAndroidIPhoneConnect(Connection* link = nullptr, QWidget* parent = nullptr);
    ~WinAndroidIPhoneConnect() override;

    // The dialog's texts by number; n is the count of the plural text 17.
    virtual QString text(int id, int n = -1) const;
    // Renders the current map section for the phone app into the device.
    virtual bool exportMap(QIODevice* device) = 0;

    // Opens the dialog and starts a search.
    void startConnect();
    PhoneLinkProtocol* protocol() const { return protocol_; }

    void setStateText(const QString& text);
    bool sendMessage(const QString& text);
    bool sendMap();
    bool sendLines();
    bool requestTourList();
    // Waits, with a progress dialog, until the data has left; false when the
    // user cancelled.
    bool waitForSent();
    void updateLinesChoice();
    int readTourList(const QString& line);

public slots:
    void slotTimer();
    void slotCancel();
    void slotCode();
    void newDataInBuffer();
    void parseCMD(const QString& line);
    void slotContinue();
    void codeInputChanged(const QString& text);
    void slotHelp();

private:
    void showHello();
    // The result of a tour list; one refused over a limit says what was.
    void showToursRead(int count, const QString& refusal = QString());
    void showUnknownCommand(const QString& command, const QString& line);
    void showLineRefused(const QString& text);
    void resetBuffer();
    Connection* link() const;

    PhoneLinkProtocol* protocol_;
    QBuffer* buffer_;
    QByteArray bytes_;
    bool firstStart_ = true;
    QPropertyAnimation* animation_ = nullptr;
    QTimer* timer_;
    bool forwarding_ = false;
};

class WinAndroidConnect : public WinAndroidIPhoneConnect {
    Q_OBJECT
public:
    explicit WinAndroidConnect(Connection* link = nullptr, QWidget* parent = nullptr)
        : WinAndroidIPhoneConnect(link, parent) {}
    QString text(int id, int n = -1) const override;
    bool exportMap(QIODevice* device) override;
};

class WinIPhoneConnect : public WinAndroidIPhoneConnect {
    Q_OBJECT
public:
    explicit WinIPhoneConnect(Connection* link = nullptr, QWidget* parent = nullptr)
        : WinAndroidIPhoneConnect(link, parent) {}
    QString text(int id, int n = -1) const override;
    bool exportMap(QIODevice* device) override;
};
