#pragma once
// Reader of line-oriented keyword text files such as the 3D scene
// description: every content line is a keyword followed by parameters.
//
//   KeywordReader r("scene.txt");
//   r.linkInt("SIZE", &w, &h);            // optional bindings, before reading
//   while (r.nextLine())
//       if (r.isKeyword("LIGHT")) light = r.getP3D();
//   r.save();                             // optional: bound lines rewritten
//
// Lines are trimmed; empty lines and lines starting with "#" are skipped but
// counted. The keyword is the text before the first blank, upper-cased; the
// parameters (at most 200 characters) follow it. Numeric getters split the
// parameters at whitespace; the multi-value getters take up to four values.
//
// Every error in the file or in the calling order is fatal: the reader hands
// the message to the fatal-error handler and never continues. The default
// handler shows a critical message box (or prints the text without a GUI) and
// ends the process with exit code -1; an application installs a handler that
// throws (for example KeywordReaderError) to turn the message into an error
// of the file being loaded.

#include <QFile>
#include <QString>
#include <QTextStream>
#include <functional>
#include <stdexcept>

#include "geometry/core/PointerArray.h"
#include "geometry/core/Points.h"
#include "geometry/core/RGBAColor.h"

// Three colour components: red, green, blue.
struct Colorvec {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

enum class ReaderState { Unopened = 0, Reading = 1, Finished = 2 };

enum class BindingType { String = 1, Integer = 2, Float = 3, Double = 4, P3D = 5, P2D = 6 };

// One bound keyword. The targets are the caller's variables: a QString for
// String, one to four ints, floats or doubles, one P3D or one P2D. Reading
// fills them; save writes their current values back.
struct KeywordBinding {
    QString keyword;  // upper case
    int lineNr = 0;   // line of its last occurrence in the current reading
    BindingType type = BindingType::String;
    int count = 1;
    void* targets[4] = {nullptr, nullptr, nullptr, nullptr};
};

// Thrown by handlers that turn fatal reader errors into exceptions.
class KeywordReaderError : public std::runtime_error {
public:
    explicit KeywordReaderError(const QString& text)
        : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

class KeywordReader {
public:
    using MessageHandler = std::function<void(const QString& text)>;

    // The handler of fatal errors; it must not return (a handler that does
    // return is followed by the end of the process). Null restores the
    // default.
    static void setFatalErrorHandler(MessageHandler handler);
    // The handler of the non-fatal redefinition warning (default: a warning
    // message box, or the text on the error stream without a GUI).
    static void setWarningHandler(MessageHandler handler);

    explicit KeywordReader(const char* fileName);
    ~KeywordReader();
    KeywordReader(const KeywordReader&) = delete;
    KeywordReader& operator=(const KeywordReader&) = delete;

    bool nextLine();
    bool isKeyword(const QString& word) const { return keyword == word; }
    QString getLine();
    int getLineNr();
    void setLine(int lineNr, const QString& text);

    QString getString();
    bool getBool();
    int getInt();
    float getFloat();
    double getDouble();
    void getInt(int* first, int* second = nullptr, int* third = nullptr, int* fourth = nullptr);
    void getFloat(float* first, float* second = nullptr, float* third = nullptr, float* fourth = nullptr);
    void getDouble(double* first, double* second = nullptr, double* third = nullptr, double* fourth = nullptr);
    P2D getP2D();
    P3D getP3D();
    RGBAColor getColor();
    RGBAColor getColorVar();
    RGBAColor getRGBAColor();
    Colorvec getColorvec();

    // Bindings: allowed before the first nextLine and again after reload.
    void linkChar(const QString& keyword, QString* target);
    void linkInt(const QString& keyword, int* first, int* second = nullptr, int* third = nullptr,
                 int* fourth = nullptr);
    void linkFloat(const QString& keyword, float* first, float* second = nullptr, float* third = nullptr,
                   float* fourth = nullptr);
    void linkDouble(const QString& keyword, double* first, double* second = nullptr, double* third = nullptr,
                    double* fourth = nullptr);
    void linkP3D(const QString& keyword, P3D* point);
    void linkP2D(const QString& keyword, P2D* point);

    // Called by nextLine for every content line: true when a binding consumed it.
    bool applyBinding(const QString& keyword, const QString& parameters);
    // Writes the file (or newName) back with the bound lines rebuilt; only
    // after the whole file was read.
    void save(const char* newName = nullptr);
    // Prepares another reading (of newName, when given).
    void reload(const char* newName = nullptr);

    [[noreturn]] void fatalError(const QString& text);

private:
    enum class Conv { Int, Float, Double };
    union Value {
        int i;
        float f;
        double d;
    };

    void requireOpened(const char* operation);
    QString lineHead() const;
    // Splits the parameters into at most `positions` values; reports a value
    // that does not convert and answers the number of values found (one more
    // than the positions when text is left over).
    int splitValues(int positions, Conv conv, Value* out);
    Value singleValue(const char* operation, Conv conv, const char* typeWord);
    int multiValues(const char* operation, Conv conv, void* const* targets, Value* out);
    void fixedValues(const char* operation, int minCount, int maxCount, Conv conv, const char* countPiece,
                     Value* out, int* foundOut = nullptr);
    void link(const char* operation, const char* kindWord, const QString& keyword, BindingType type,
              void* const* targets);
    void clearKeptLines();

    PointerArray keptLines;  // owned QString*
    PointerArray bindings;   // owned KeywordBinding*
    QString fileName;
    QString currentLine;
    QString keyword;
    QString parameters;
    ReaderState state = ReaderState::Unopened;
    int lineNr = 0;
    QFile file;
    QTextStream stream;
};
