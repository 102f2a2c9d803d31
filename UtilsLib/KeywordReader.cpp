/*
 * Reads a text file of lines made of a keyword and its parameters, and can write it back with
 * changed values. nextLine() opens the file on its first call, stores lines with a linked keyword
 * straight into the caller's variables and stops at each other line, whose parameters the getters
 * then convert. The state goes from Unopened over Reading to Finished: linking belongs before the
 * first nextLine(), save() after the last, and reload() starts again with the same bindings. Each
 * line read is kept, so save() replaces only the bound ones. Errors end the program through
 * fatalError().
 */
#include "UtilsLib/KeywordReader.h"

#include "geometry/core/NumberText.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QSaveFile>
#include <QStringConverter>
#include <cstdio>
#include <cstdlib>

namespace {

// Limit on the characters taken from a line behind its keyword. nextLine() drops what lies beyond
// it, so neither getString() nor the number getters see the rest.
const int kMaxParameterLength = 200;
const char kBoxTitle[] = "GlidoraQT - ReadConfig";

QString T(const char* text) { return QCoreApplication::translate("KeywordReader", text); }

// Message boxes need a QApplication. With a plain QCoreApplication, or no application object at
// all, the cast gives null and the messages go to stderr instead.
bool haveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

void defaultFatal(const QString& text) {
    if (haveWidgets()) QMessageBox::critical(nullptr, QString::fromLatin1(kBoxTitle), text, QMessageBox::Ok);
    else std::fprintf(stderr, "%s: %s\n", kBoxTitle, text.toLocal8Bit().constData());
}

void defaultWarning(const QString& text) {
    if (haveWidgets()) QMessageBox::warning(nullptr, QString::fromLatin1(kBoxTitle), text, QMessageBox::Ok);
    else std::fprintf(stderr, "%s: %s\n", kBoxTitle, text.toLocal8Bit().constData());
}

// A static inside the function is built on first use, so a handler can be set at any time during
// start-up. It stays empty until then, which selects the default output.
KeywordReader::MessageHandler& fatalHandler() {
    static KeywordReader::MessageHandler h;
    return h;
}

KeywordReader::MessageHandler& warningHandler() {
    static KeywordReader::MessageHandler h;
    return h;
}

// The text form of bound values: the shortest text that reads back as the
// same value, in the C locale ("0.1" for the float 0.1, "1234567" for the
// double 1234567). Six significant digits would change the file's values on
// every write-back.
template <typename T>
QString general(T v) {
    return QString::fromStdString(kex::num::shortest(v));
}

}  // namespace

void KeywordReader::setFatalErrorHandler(MessageHandler handler) { fatalHandler() = std::move(handler); }
void KeywordReader::setWarningHandler(MessageHandler handler) { warningHandler() = std::move(handler); }

// Does not return to its caller: the program exits even when an installed handler comes back. The
// checks in this class rely on that and carry on without a return after the call. std::exit() does
// not unwind the stack, so a reader held in a local variable is not destroyed.
void KeywordReader::fatalError(const QString& text) {
    if (fatalHandler()) fatalHandler()(text);
    else defaultFatal(text);
    std::exit(-1);
}

// Only stores the name; a missing file is noticed by the first nextLine(). A null name becomes an
// empty one.
KeywordReader::KeywordReader(const char* name) : fileName(QString::fromLocal8Bit(name ? name : "")) {}

// The reader owns its binding records and kept lines, but not the variables the bindings point to.
// Those belong to the caller and must live as long as nextLine() or save() may use them.
KeywordReader::~KeywordReader() {
    clearKeptLines();
    for (int i = 0; i < bindings.count; ++i) delete static_cast<KeywordBinding*>(bindings.get(i));
    bindings.count = 0;
    if (file.isOpen()) file.close();
}

void KeywordReader::clearKeptLines() {
    // The list holds untyped pointers, so the cast back to QString is what makes the delete run
    // the right destructor.
    for (int i = 0; i < keptLines.count; ++i) delete static_cast<QString*>(keptLines.get(i));
    keptLines.count = 0;
}

// --- Reading -------------------------------------------------------------------

bool KeywordReader::nextLine() {
    // True on the first call and again after reload(), which reuses the same file and stream
    // objects.
    if (state == ReaderState::Unopened) {
        file.setFileName(fileName);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            fatalError(T("Datei ") + fileName + T(" konnte nicht geöffnet werden!"));
        stream.setDevice(&file);
        stream.setEncoding(QStringConverter::System);
        state = ReaderState::Reading;
    }
    if (state == ReaderState::Finished) return false;

    while (!stream.atEnd()) {
        QString raw = stream.readLine();
        if (raw.isNull()) break;
        // Kept untrimmed and before blank lines and "#" lines are skipped, so these survive a
        // save(). It also keeps line number n at index n - 1, which setLine() depends on.
        keptLines.append(new QString(raw));
        ++lineNr;
        QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        int blank = line.indexOf(QLatin1Char(' '));
        currentLine = line;
        if (blank < 0) {
            keyword = line.toUpper();
            parameters.clear();
        } else {
            // "Color 1 0 0" gives the keyword "COLOR" and the parameters "1 0 0". Upper case here
            // matches the upper case stored by link(), so keywords compare without regard to case.
            keyword = line.left(blank).toUpper();
            parameters = line.mid(blank + 1, kMaxParameterLength).trimmed();
        }
        // A bound line is used up here and the loop goes on, so the caller sees only lines whose
        // keyword is not linked. The members must be set before this call, because the getters
        // inside it read them.
        if (!applyBinding(keyword, parameters)) return true;
    }
    // The end of the file leaves no current line: getString() now gives an empty text and the
    // number getters fail for want of a value. lineNr and the kept lines stay, since save() needs
    // the latter.
    currentLine.clear();
    keyword.clear();
    parameters.clear();
    stream.setDevice(nullptr);
    // Closed here because a nextLine() after reload() calls setFileName() on the same object,
    // which must not be open then.
    file.close();
    state = ReaderState::Finished;
    return false;
}

// Guards the getters against use before the first nextLine(). It lets them pass once the file is
// finished, when they work on emptied members.
void KeywordReader::requireOpened(const char* operation) {
    if (state == ReaderState::Unopened)
        fatalError(T("Funktion '") + QLatin1String(operation) + T("()' aufgerufen, bevor\n") +
                   T("Datei mittels 'nextLine()' geöffnet wurde."));
}

QString KeywordReader::getLine() {
    requireOpened("getLine");
    return currentLine;
}

int KeywordReader::getLineNr() {
    requireOpened("getLineNr");
    return lineNr;
}

// Replaces the kept copy of a line, counted from 1; the file itself changes only with save(). Only
// lines already read can be replaced, so before the first nextLine() every number is refused.
void KeywordReader::setLine(int nr, const QString& text) {
    if (nr < 1 || nr > keptLines.count)
        fatalError(T("Zeilennummer bei 'setLine()'-Aufruf ") + QString::number(nr) + T(" liegt\n") +
                   T("nicht im Intervall von 1-") + QString::number(keptLines.count));
    delete static_cast<QString*>(keptLines.get(nr - 1));
    keptLines.items[nr - 1] = new QString(text);
}

QString KeywordReader::getString() {
    requireOpened("getString");
    return parameters;
}

QString KeywordReader::lineHead() const {
    return T("In Zeile ") + QString::number(lineNr) + QLatin1String("\n") + T("zu Keyword '") + keyword +
           QLatin1String("'\n");
}

// Converts up to the given number of values and returns how many were found, or minus the position
// of the first one that does not convert: "1 x 3" gives -2. Text left over counts as one more
// value however long it is, so "1 2 3 4 5" with three positions gives 4. Callers detect surplus
// parameters by that.
int KeywordReader::splitValues(int positions, Conv conv, Value* out) {
    // Tabs and runs of blanks become single blanks, so one blank always separates two values and
    // the cut at p + 1 below starts at the next value.
    QString t = parameters.simplified();
    int found = 0;
    for (int pos = 1; pos <= positions; ++pos) {
        int p = t.indexOf(QLatin1Char(' '));
        if (p < 0) p = int(t.size());
        if (p == 0) continue;  // no value left for this position
        const QStringView text = QStringView(t).left(p);
        bool ok = false;
        Value v{};
        // Only the member that belongs to conv is filled, and the caller must read that same one.
        // The conversions use the C locale and take the whole piece: "1.5" fails as an Int.
        switch (conv) {
            case Conv::Int: v.i = text.toInt(&ok, 10); break;
            case Conv::Float: v.f = text.toFloat(&ok); break;
            case Conv::Double: v.d = text.toDouble(&ok); break;
        }
        if (!ok) return -pos;
        out[pos - 1] = v;
        t = t.mid(p + 1, kMaxParameterLength);
        ++found;
    }
    if (!t.isEmpty()) ++found;
    return found;
}

KeywordReader::Value KeywordReader::singleValue(const char* operation, Conv conv, const char* typeWord) {
    requireOpened(operation);
    Value v[1];
    int found = splitValues(1, conv, v);
    // Tested before the count, because a negative result is also different from 1 and would
    // otherwise be reported as a wrong number of parameters.
    if (found < 0)
        fatalError(lineHead() + T("trat beim Lesen des ") + QLatin1String(typeWord) + QLatin1String(" \n") +
                   T("ein Fehler auf."));
    if (found != 1)
        fatalError(lineHead() + T("war 1 Parameter gefordert,\n") + T("es wurden jedoch keiner / mehr gefunden."));
    return v[0];
}

// The parameter must be an integer and any value but 0 means true; a word such as "true" does not
// convert and ends in fatalError().
bool KeywordReader::getBool() { return singleValue("getBool", Conv::Int, "Bools").i != 0; }
int KeywordReader::getInt() { return singleValue("getInt", Conv::Int, "Integers").i; }
float KeywordReader::getFloat() { return singleValue("getFloat", Conv::Float, "Floats").f; }
double KeywordReader::getDouble() { return singleValue("getDouble", Conv::Double, "Doubles").d; }

// Takes the required number of values from the targets: it counts them up to the first null
// pointer and ignores any behind a gap. The values go to out and not to the targets, so the
// callers write nothing until the whole line has been accepted.
int KeywordReader::multiValues(const char* operation, Conv conv, void* const* targets, Value* out) {
    requireOpened(operation);
    if (!targets[0]) fatalError(lineHead() + T("fordert GlidoraQT 0 Parameter!?!"));
    int required = 1;
    while (required < 4 && targets[required]) ++required;
    // Splits all four positions even when fewer are required, so the message can name the real
    // count. With two targets "4 5 6" is refused as 3 values, and "4 5 x" as an error at parameter
    // 3.
    int found = splitValues(4, conv, out);
    if (found < 0)
        fatalError(lineHead() + T("trat bei Parameter Nr.") + QString::number(-found) + QLatin1String("\n") +
                   T("ein Fehler auf."));
    if (found != required)
        fatalError(lineHead() + T("waren ") + QString::number(required) + T(" Parameter gefordert,\n") +
                   T("es wurden jedoch ") + QString::number(found) + T(" gefunden."));
    return required;
}

void KeywordReader::getInt(int* first, int* second, int* third, int* fourth) {
    void* const targets[4] = {first, second, third, fourth};
    Value v[4];
    int n = multiValues("getInt", Conv::Int, targets, v);
    for (int i = 0; i < n; ++i) *static_cast<int*>(targets[i]) = v[i].i;
}

void KeywordReader::getFloat(float* first, float* second, float* third, float* fourth) {
    void* const targets[4] = {first, second, third, fourth};
    Value v[4];
    int n = multiValues("getFloat", Conv::Float, targets, v);
    for (int i = 0; i < n; ++i) *static_cast<float*>(targets[i]) = v[i].f;
}

void KeywordReader::getDouble(double* first, double* second, double* third, double* fourth) {
    // At double precision: coordinates such as eastings with their zone in
    // the millions need every digit.
    void* const targets[4] = {first, second, third, fourth};
    Value v[4];
    int n = multiValues("getDouble", Conv::Double, targets, v);
    for (int i = 0; i < n; ++i) *static_cast<double*>(targets[i]) = v[i].d;
}

// The counterpart of multiValues() for results with a set number of parts. Entries of out behind
// the last value found are not written, so a caller that allows a range must ask for foundOut
// before it reads them.
void KeywordReader::fixedValues(const char* operation, int minCount, int maxCount, Conv conv,
                                const char* countPiece, Value* out, int* foundOut) {
    requireOpened(operation);
    int found = splitValues(maxCount, conv, out);
    if (found < 0)
        fatalError(lineHead() + T("trat bei Parameter Nr.") + QString::number(-found) + QLatin1String("\n") +
                   T("ein Fehler auf."));
    // splitValues() returns at most maxCount + 1 here: getColor() on "1 0 0 1" finds 4 and is
    // refused.
    if (found < minCount || found > maxCount)
        fatalError(lineHead() + T(countPiece) + T("es wurden jedoch ") + QString::number(found) +
                   T(" gefunden."));
    if (foundOut) *foundOut = found;
}

P2D KeywordReader::getP2D() {
    Value v[2];
    fixedValues("getP2D", 2, 2, Conv::Double, "waren 2 Parameter (für P2D) gefordert,\n", v);
    return P2D(v[0].d, v[1].d);
}

P3D KeywordReader::getP3D() {
    Value v[3];
    fixedValues("getP3D", 3, 3, Conv::Double, "waren 3 Parameter (für P3D) gefordert,\n", v);
    return P3D(v[0].d, v[1].d, v[2].d);
}

RGBAColor KeywordReader::getColor() {
    Value v[3];
    fixedValues("getColor", 3, 3, Conv::Float, "waren 3 Parameter (für Color) gefordert,\n", v);
    return RGBAColor(v[0].f, v[1].f, v[2].f, 1.0f);
}

RGBAColor KeywordReader::getColorVar() {
    Value v[4];
    int found = 0;
    fixedValues("getColorVar", 3, 4, Conv::Float, "waren 3 oder 4 Parameter (für Color) gefordert,\n", v,
                &found);
    // v[3] is filled only when a fourth value was found, so the count decides: "1 0 0" gives alpha
    // 1, "1 0 0 0.5" gives 0.5.
    return RGBAColor(v[0].f, v[1].f, v[2].f, found == 4 ? v[3].f : 1.0f);
}

RGBAColor KeywordReader::getRGBAColor() {
    Value v[4];
    fixedValues("getRGBAColor", 4, 4, Conv::Float, "waren 4 Parameter (für RGBAColor) gefordert,\n", v);
    return RGBAColor(v[0].f, v[1].f, v[2].f, v[3].f);
}

Colorvec KeywordReader::getColorvec() {
    Value v[3];
    fixedValues("getColorvec", 3, 3, Conv::Float, "waren 3 Parameter (für Colorvec) gefordert,\n", v);
    return Colorvec{v[0].f, v[1].f, v[2].f};
}

// --- Bindings ------------------------------------------------------------------

void KeywordReader::link(const char* operation, const char* kindWord, const QString& word, BindingType type,
                         void* const* targets) {
    // A binding added while reading would miss the lines already passed. After reload() the state
    // is Unopened again and further keywords may be linked.
    if (state != ReaderState::Unopened)
        fatalError(T("Funktion '") + QLatin1String(operation) + T("()' für Keyword '") + word +
                   T("' aufgerufen, nachdem\n") + T("Datei mittels 'nextLine()' bereits geöffnet wurde."));
    // Compared in upper case, so linking "Size" and then "size" counts as linking one keyword
    // twice and is fatal.
    const QString upper = word.toUpper();
    for (int i = 0; i < bindings.count; ++i)
        if (static_cast<KeywordBinding*>(bindings.get(i))->keyword == upper)
            fatalError(QLatin1String(kindWord) + T("-Keyword '") + word + T("' wird doppelt verlinkt!!"));
    auto* b = new KeywordBinding;
    b->keyword = upper;
    b->type = type;
    b->count = 1;
    b->targets[0] = targets[0];
    // Only the number types take several targets. The count ends at the first null pointer and
    // later tells save() how many values to write.
    if (type == BindingType::Integer || type == BindingType::Float || type == BindingType::Double) {
        while (b->count < 4 && targets[b->count]) {
            b->targets[b->count] = targets[b->count];
            ++b->count;
        }
    }
    bindings.append(b);
}

void KeywordReader::linkChar(const QString& word, QString* target) {
    void* const t[4] = {target, nullptr, nullptr, nullptr};
    link("linkChar", "String", word, BindingType::String, t);
}

void KeywordReader::linkInt(const QString& word, int* first, int* second, int* third, int* fourth) {
    void* const t[4] = {first, second, third, fourth};
    link("linkInt", "Integer", word, BindingType::Integer, t);
}

void KeywordReader::linkFloat(const QString& word, float* first, float* second, float* third, float* fourth) {
    void* const t[4] = {first, second, third, fourth};
    link("linkFloat", "Float", word, BindingType::Float, t);
}

void KeywordReader::linkDouble(const QString& word, double* first, double* second, double* third,
                               double* fourth) {
    void* const t[4] = {first, second, third, fourth};
    link("linkDouble", "Double", word, BindingType::Double, t);
}

void KeywordReader::linkP3D(const QString& word, P3D* point) {
    void* const t[4] = {point, nullptr, nullptr, nullptr};
    link("linkP3D", "P3D", word, BindingType::P3D, t);
}

void KeywordReader::linkP2D(const QString& word, P2D* point) {
    void* const t[4] = {point, nullptr, nullptr, nullptr};
    link("linkP2D", "P2D", word, BindingType::P2D, t);
}

// Stores the current line in its bound variables and returns true when the keyword is linked, even
// if there was no target to fill. The second argument is unused: the getters read the same
// parameters from the member that nextLine() has just set.
bool KeywordReader::applyBinding(const QString& word, const QString& /*parameters*/) {
    KeywordBinding* b = nullptr;
    for (int i = 0; i < bindings.count && !b; ++i) {
        auto* candidate = static_cast<KeywordBinding*>(bindings.get(i));
        if (candidate->keyword == word) b = candidate;
    }
    if (!b) return false;
    // A line number above 0 means the keyword was already met in this pass. That only warns: the
    // later value overwrites the earlier one, and save() will write to the later line while the
    // earlier line keeps its text.
    if (b->lineNr > 0) {
        const QString text = T("Keyword '") + word + QLatin1String("'\n") + T("Nach Zeile ") +
                             QString::number(b->lineNr) + T(" in Zeile ") + QString::number(lineNr) +
                             T(" erneut definiert!");
        if (warningHandler()) warningHandler()(text);
        else defaultWarning(text);
    }
    b->lineNr = lineNr;
    void** t = b->targets;
    // Number types with a null first target are let through on purpose of the check in
    // multiValues(), which ends them with its own fatal error.
    if (!t[0] && b->type != BindingType::Integer && b->type != BindingType::Float &&
        b->type != BindingType::Double)
        return true;  // nowhere to put the value; the line is still consumed
    switch (b->type) {
        case BindingType::String: *static_cast<QString*>(t[0]) = getString(); break;
        case BindingType::Integer:
            getInt(static_cast<int*>(t[0]), static_cast<int*>(t[1]), static_cast<int*>(t[2]),
                   static_cast<int*>(t[3]));
            break;
        case BindingType::Float:
            getFloat(static_cast<float*>(t[0]), static_cast<float*>(t[1]), static_cast<float*>(t[2]),
                     static_cast<float*>(t[3]));
            break;
        case BindingType::Double:
            getDouble(static_cast<double*>(t[0]), static_cast<double*>(t[1]), static_cast<double*>(t[2]),
                      static_cast<double*>(t[3]));
            break;
        case BindingType::P3D: {
            auto* p = static_cast<P3D*>(t[0]);
            double x, y, z;
            // The point is assigned only after getDouble() has accepted the line, so it is never
            // left half filled.
            getDouble(&x, &y, &z);
            *p = P3D(x, y, z);
            break;
        }
        case BindingType::P2D: {
            auto* p = static_cast<P2D*>(t[0]);
            double x, y;
            getDouble(&x, &y);
            *p = P2D(x, y);
            break;
        }
    }
    return true;
}

void KeywordReader::save(const char* newName) {
    // Stopping earlier would write a file without the lines not yet read.
    if (state != ReaderState::Finished)
        fatalError(T("'save()' wurde aufgerufen, bevor\n") + T("Datei komplett eingelesen wurde."));
    for (int i = 0; i < bindings.count; ++i) {
        auto* b = static_cast<KeywordBinding*>(bindings.get(i));
        // A keyword that did not occur in the file has no line to replace, so save() never adds
        // lines. Without a target there is no value to write and the line stays as it was read.
        if (b->lineNr <= 0 || !b->targets[0]) continue;
        // The line is built anew, so its own spelling and spacing are lost: "Size   3" with the
        // variable now at 4 is written as "SIZE 4".
        QString text = b->keyword;
        void** t = b->targets;
        switch (b->type) {
            case BindingType::String: text += QLatin1Char(' ') + *static_cast<QString*>(t[0]); break;
            case BindingType::Integer:
                for (int k = 0; k < b->count; ++k)
                    text += QLatin1Char(' ') + QString::number(*static_cast<int*>(t[k]));
                break;
            case BindingType::Float:
                for (int k = 0; k < b->count; ++k)
                    text += QLatin1Char(' ') + general(*static_cast<float*>(t[k]));
                break;
            case BindingType::Double:
                for (int k = 0; k < b->count; ++k) text += QLatin1Char(' ') + general(*static_cast<double*>(t[k]));
                break;
            case BindingType::P3D: {
                const P3D& p = *static_cast<P3D*>(t[0]);
                text += QLatin1Char(' ') + general(p.x) + QLatin1Char(' ') + general(p.y) + QLatin1Char(' ') +
                        general(p.z);
                break;
            }
            case BindingType::P2D: {
                const P2D& p = *static_cast<P2D*>(t[0]);
                text += QLatin1Char(' ') + general(p.x) + QLatin1Char(' ') + general(p.y);
                break;
            }
        }
        setLine(b->lineNr, text);
    }
    // The new name stays in force after the call, so a reload() without a name reads the file just
    // written.
    if (newName) fileName = QString::fromLocal8Bit(newName);

    // Written beside the file and renamed over it, so a failed write leaves
    // the old file whole.
    QSaveFile out(fileName);
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Text);
    if (ok) {
        QTextStream s(&out);
        s.setEncoding(QStringConverter::System);
        // readLine() removed the line ends, so each line gets one back, including a last line that
        // had none. Text mode turns it into the platform's form.
        for (int i = 0; i < keptLines.count; ++i) s << *static_cast<QString*>(keptLines.get(i)) << '\n';
        // Pushes the stream's buffer into the file before the status is read and the file is
        // committed; otherwise a late write error would go unnoticed and text could be missing.
        s.flush();
        ok = s.status() == QTextStream::Ok && out.commit();
    }
    if (!ok) fatalError(T("Datei ") + fileName + T(" konnte nicht beschrieben werden!"));
}

// Only resets the reader; the next nextLine() opens the file. Allowed before the first nextLine()
// or after the end, not in between. The bindings stay, and a variable whose keyword is absent from
// the new file keeps its old value.
void KeywordReader::reload(const char* newName) {
    if (state == ReaderState::Reading)
        fatalError(T("'reload()' wurde aufgerufen, bevor\n") + T("Datei fertig eingelesen/geschlossen wurde."));
    currentLine.clear();
    keyword.clear();
    parameters.clear();
    state = ReaderState::Unopened;
    if (newName) fileName = QString::fromLocal8Bit(newName);
    lineNr = 0;
    // Without this reset the first line of each keyword in the new pass would be reported as a
    // repeated definition.
    for (int i = 0; i < bindings.count; ++i) static_cast<KeywordBinding*>(bindings.get(i))->lineNr = 0;
    // Numbering restarts at 1, so old lines left in the list would shift every index. Texts given
    // to setLine() but not saved are lost here.
    clearKeptLines();
}
