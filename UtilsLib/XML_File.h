#pragma once
// The one class through which the program reads and writes its XML files.
//
// A root object opens a document for saving (to a file or a string) or for
// loading (from a file or a string); every element below the root is reached
// through an element handle, which is itself an XML_File returned by value.
// Values are stored as named child elements of a handle (XML_FileValues.cpp).
//
// Failures never throw: they answer false, an empty string, a detached handle
// or the caller's default, and leave a translated error text on the object
// that was called (takeErrorText).
//
// A handle shares the document and the root's file state through shared
// ownership, so it stays safe to touch after its parent handles are gone;
// after the root was closed or re-opened it still must not be used for work.
//
// A document opened for loading is read in one pass of the capped reader
// into an XmlTree (no DOM); a document opened for saving is built as a DOM.

#include <QDate>
#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QTime>
#include <QVarLengthArray>
#include <cstdint>
#include <memory>

#include "UtilsLib/XmlTree.h"
#include "geometry/core/BBox2D.h"
#include "geometry/core/BBox3D.h"
#include "geometry/core/Points.h"
#include "geometry/core/RGBAColor.h"

class XML_File {
public:
    XML_File();
    XML_File(const XML_File& other);
    XML_File& operator=(const XML_File& other);
    ~XML_File();

    bool isValid() const { return valid_; }
    QString text() const;
    QString fileName() const;
    QString takeErrorText();
    void setCheckUniqueNames(bool on) { checks_ = on; }
    void setIndexedLists(bool on) { indexedLists_ = on; }
    // On: the typed readers of this handle, and of the handles made from it
    // later, take a value only from a direct child element instead of the
    // first element of that name at any depth. Off by default.
    void setDirectValues(bool on) { directValues_ = on; }

    // Root only.
    bool openForSave(const QString& fileName, const QString& fileFormat);
    bool openForSaveToString(const QString& fileFormat);
    bool openForLoad(const QString& fileName, const QString& formatName);
    bool openForLoadFromString(const QString& xmlText, const QString& formatName);
    bool close();
    QString closeToString();

    // Elements.
    XML_File addElement(const QString& name);
    XML_File addListElement(const QString& name, int index);
    XML_File getElement(const QString& name, bool directChildOnly = false);
    XML_File getListElement(const QString& name, int index);

    // Typed values: writes.
    void writeString(const QString& name, const QString& value);
    void writeCData(const QString& name, const QString& value);
    void writeInt(const QString& name, int value);
    void writeUInt64(const QString& name, uint64_t value);
    void writeBool(const QString& name, bool value);
    void writeDouble(const QString& name, double value);
    void writeP2D(const QString& name, const P2D& value);
    void writeP3D(const QString& name, const P3D& value);
    void writeP4D(const QString& name, const P4D& value);
    void writeBBox2D(const QString& name, const BBox2D& value);
    void writeBBox3D(const QString& name, const BBox3D& value);
    void writeColor(const QString& name, const RGBAColor& value);
    void writeDate(const QString& name, const QDate& value);
    void writeTime(const QString& name, const QTime& value);
    void writeDateTime(const QString& name, const QDateTime& value);

    // Typed values: reads. Each answers the default when the value is missing
    // or malformed.
    QString readString(const QString& name, const QString& def);
    QString readText(const QString& name, const QString& def);
    QString readFileName(const QString& name, const QString& def);
    int readInt(const QString& name, int def);
    int64_t readInt64(const QString& name, int64_t def);
    bool readBool(const QString& name, bool def);
    double readDouble(const QString& name, double def);
    P2D readP2D(const QString& name, const P2D& def);
    P3D readP3D(const QString& name, const P3D& def);
    P4D readP4D(const QString& name, const P4D& def);
    BBox2D readBBox2D(const QString& name, const BBox2D& def);
    BBox3D readBBox3D(const QString& name, const BBox3D& def);
    RGBAColor readColor(const QString& name, const RGBAColor& def);
    QDate readDate(const QString& name, const QDate& def);
    QTime readTime(const QString& name, const QTime& def);
    QDateTime readDateTime(const QString& name, const QDateTime& def);

    // The element this object stands for (null when none), for copying a
    // section whole. For a loaded document it is a copy of the section in a
    // DOM of its own, kept while the document is open.
    QDomElement domElement() const;

    // Building blocks shared with the typed operations.
    XML_File addChildElement(const QString& name, bool testName);
    XML_File makeChildHandle() const;
    bool isValidElementName(const QString& name) const;
    void clearListCache();

private:
    // What the root shares with every handle made while a document is open.
    struct Session {
        QDomDocument doc;            // saving
        XmlTree tree;                // loading
        QList<QDomDocument> copies;  // made by domElement() of loaded sections
        QString fileName;
        bool toString = false;
    };
    // The names of the children added through one object. Most elements get a
    // few children, kept in a small inline array; long lists move to a hash.
    class NameSet {
    public:
        bool contains(const QString& name) const;
        // False when the name was there already.
        bool insert(const QString& name);
        void clear();

    private:
        static constexpr int kInline = 8;
        QVarLengthArray<QString, kInline> few_;
        QSet<QString> many_;
    };
    struct ListEntry {
        QString name;
        QHash<int, int> elements;  // sparse: index -> element of the tree
        int maxIndex = -1;         // highest index filed
    };

    static XML_File detached();
    void setError(const char* text, const QString& a = QString(), const QString& b = QString());
    bool checkWrite(const QString& name, bool testName);
    bool checkRead();
    bool checkRootOpen(const char* notRootText, const char* loadOpenText, const char* saveOpenText);
    XML_File listHandle(const ListEntry& entry, const QString& name, int index) const;
    void reset();
    void setPath(const QString& path);
    // A list entry's name is "name_index" (index >= 0), joined only when asked.
    void setChildPath(const QString& parentPath, const QString& name, int index = -1);
    const QString& path() const;
    static QString joinedPath(const QString& parentPath, const QString& name, int index);
    // Appends the document's text to `out`.
    void serialise(QByteArray& out) const;
    bool readAttributes(const QString& name, const QString* attrs, int n, double* out);
    bool readIntAttributes(const QString& name, const QString* attrs, int n, int* out);
    // The element a value of that name is read from (kNone when missing).
    int findValueElement(const QString& name);
    int findElement(const QString& name, bool directChildOnly);
    // As findElement after the read tests; a missing element leaves the
    // error text getElement leaves.
    int requireElement(const QString& name, bool directChildOnly);
    // The value's text; false when the element is missing.
    bool readValueText(const QString& name, QStringView& text, QString& scratch);
    const XmlTree& tree() const { return session_->tree; }

    bool root_ = true;
    bool saveOpen_ = false;
    bool loadOpen_ = false;
    bool valid_ = true;
    bool toString_ = false;
    bool checks_ = true;
    bool indexedLists_ = false;
    bool directValues_ = false;
    QString error_;
    // An element a read did not find: its error text is formed only when
    // asked for, as the reads of optional values leave one for every value
    // missing. Holds the handle's path (or its pieces) as it was then.
    struct MissingElement {
        QString path;
        QString pathParent;
        QString pathName;
        int pathIndex = -1;
        bool pathPending = false;
        QString name;
    };
    std::shared_ptr<const MissingElement> missing_;
    void setMissingError(const QString& name);
    QString fileName_;  // the root's file name; handles ask their session
    // The element's path for messages, as "/Root/a/b". A handle keeps its
    // parent's path and its own name and joins them on first use.
    mutable QString path_;
    mutable QString pathParent_;
    mutable QString pathName_;
    mutable bool pathPending_ = false;
    mutable int pathIndex_ = -1;
    NameSet childNames_;
    std::shared_ptr<Session> session_;
    QDomElement current_;        // saving: the element
    int node_ = XmlTree::kNone;  // loading: the element in the tree
    QList<ListEntry> listCache_;
    // The first element of each name below `of`, in document order: built
    // for a handle read by many names (the settings' hundreds of keys), so
    // that each look-up does not walk the tree again. Documents opened for
    // loading are not changed, so the index stays right while `of` is the
    // handle's element.
    struct DescendantIndex {
        int of = XmlTree::kNone;
        QHash<int, int> first;  // name number -> element
    };
    std::shared_ptr<const DescendantIndex> descendantIndex_;
    int descendantLookups_ = 0;
    int firstDescendant(const QString& name);
};
