#pragma once
// What the lines of the phone link mean: the phone's hello with its pairing
// code, the tour list it sends on request, and the PC's messages (tour list
// request, save-tour lines, goodbye). The phone link dialog shows the pages;
// this is its protocol, headless.
//
// Anyone on the network may connect, so only a hello counts until the user
// has typed the code the phone shows; a tour list is taken only from the
// phone paired in this run, after this run asked for one, and only within
// MaxTours tours of MaxTourPoints points each, and no line of more than
// MaxLineValues JSON values is parsed; what is refused is said, in German.
// GUI thread only; a long line of the paired phone is parsed on a thread of
// its own meanwhile, the lines after it wait, so that the window stays
// responsive and the order holds. The parsed tree is handed to the GUI
// thread, which alone then reads and frees it.

#include "services/CloudTour.h"

#include <json/value.h>

#include <QObject>
#include <QString>

#include <cstddef>
#include <deque>
#include <thread>

class Connection;
class LCGeoObject;

class PhoneLinkProtocol : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxTours = cloudtour::MaxTours;
    static constexpr int MaxTourPoints = 1000000;
    // Longest command and line an unknown-command report shows.
    static constexpr int MaxReportChars = 500;
    // Longer lines are parsed off the GUI thread.
    static constexpr int MaxInPlaceChars = 64 * 1024;
    // A line of more JSON values is refused unparsed (a full tour list of
    // MaxTours tours stays well below).
    static constexpr std::size_t MaxLineValues = 1000000;

    // The link to the phone; null: Connection::instance(), made on first use.
    explicit PhoneLinkProtocol(Connection* link = nullptr, QObject* parent = nullptr);
    // Waits for a parse still running.
    ~PhoneLinkProtocol() override;
    Connection* connection() const;

    // A new search: pairing and request forgotten.
    void restart();

    // --- Pairing -------------------------------------------------------------
    int pairingCode() const { return code_; }
    // Whether the typed text, read as a decimal integer (leading zeros and
    // blanks around it allowed), is the code of the last hello of the phone
    // held now.
    bool codeMatches(const QString& typed) const;
    // A matching code pairs the phone held now; false for a wrong one.
    bool acceptCode(const QString& typed);
    // Paired with the phone held now.
    bool isPaired() const;

    // --- Messages to the phone -------------------------------------------------
    static QString tourListRequestLine();
    static QString goodbyeLine();
    // The text to the phone held now; false without one.
    bool sendMessage(const QString& text);
    // Only to the paired phone.
    bool requestTourList();
    bool sendGoodbye() { return sendMessage(goodbyeLine()); }
    // The save-tour lines of the selected lines of two points or more (folders
    // searched), else of every such line of the project.
    static QString linesText();
    // linesText in one write; false when there is no line.
    bool sendLines() { return sendMessage(linesText()); }
    // Whether the selection holds a line of two points or more.
    static bool selectionHasLine();
    static bool isSendableLine(const LCGeoObject* object);

    // --- Messages from the phone -------------------------------------------------
    // One received line of the phone held now. A long one is handled once
    // its parse has ended (in the event loop).
    void parseCMD(const QString& line);
    // A long line is being parsed, or lines wait behind one.
    bool isBusy() const { return parsing_ || !waiting_.empty(); }
    // The tours of a tour list response become new lines at the top level,
    // all in one undo step (pushed first, also when nothing follows); the
    // number of lines added. A response beyond the limits adds none and
    // says in `refusal` what was refused (else it is emptied).
    int readTourList(const QString& line, QString* refusal = nullptr);
    // The upper-cased command of a line; empty for a line that is no JSON
    // object or has no "cmd". The parsed object in `root`. A line of more
    // than MaxLineValues values is not parsed (`root` stays null, `overCap`
    // is set): its command is then the text of its top-level "cmd" member
    // as far as a scan of the text finds one.
    static QString commandOf(const QString& line, Json::Value& root, bool* overCap = nullptr);
    // The pairing code of a hello's "password": a number, or a text holding
    // a decimal number; anything else 0.
    static int passwordOf(const Json::Value& password);
    // Whether a tour list response stays within the limits; when not, and
    // `refusal` is given, what was refused.
    static bool withinLimits(const Json::Value& tourList, QString* refusal = nullptr);

signals:
    // A hello: the dialog asks for the code.
    void sigHello();
    // A tour list response was read: the number of lines added; for one
    // refused (over a limit) the German sentence that says what was refused,
    // else empty.
    void sigToursRead(int count, const QString& refusal);
    // A command of the paired phone that is not known: the command and the
    // line, each cut to MaxReportChars. Not reported while the report of an
    // earlier one is still shown.
    void sigUnknownCommand(const QString& command, const QString& line);
    // A line of the paired phone that is no asked-for tour list was refused
    // unread for its size: the German sentence that says so. Reported one at
    // a time as unknown commands are.
    void sigLineRefused(const QString& text);

private:
    struct Line {
        QString text;
        quint64 client = 0;  // the phone that sent it
    };
    // What a line is read as.
    struct Parsed {
        QString command;
        Json::Value root;
        bool overCap = false;
    };
    int importTours(const Parsed& read, QString* refusal);
    // Parses the line here or, when long, on the parse thread.
    void take(const Line& line);
    void handle(const Parsed& read, const Line& line);
    // On the GUI thread once the parse thread has stored its result.
    void parsed();
    void joinParser();

    // The long line being parsed and what it is read as: the parse thread
    // reads the one and fills the other from its start until it has ended
    // (the GUI thread joins it before it touches them), the GUI thread at
    // all other times; the tree is freed on the GUI thread.
    std::thread parser_;
    bool parsing_ = false;
    Line parsingLine_;
    Parsed parsingResult_;
    std::deque<Line> waiting_;

    mutable Connection* link_;
    int code_ = 0;
    quint64 helloClient_ = 0;      // the phone that sent the last hello
    quint64 pairedClient_ = 0;     // the phone whose code the user typed
    quint64 requestedClient_ = 0;  // the phone asked for its tours
    bool reporting_ = false;
};
