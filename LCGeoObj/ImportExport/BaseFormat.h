#pragma once
// The base of every exchange format: one object reads one kind of file into
// the project or writes the selected objects (or one given object) into one.
// Formats add what they read to GeoObjectManager themselves, push no undo
// command and show no message; a false result carries an error code that
// only the object manager turns into text (with errorDetail, where set, as
// the reason below it).

#include <QString>

class LCGeoObject;

class BaseFormat {
public:
    // The error-code vocabulary shared by all formats and their callers.
    enum ErrorCode {
        kOk = 0,
        kNothingSelected = 10,  // no objects are selected (nothing to write)
        kNothingSuitable = 11,  // none of the selected objects suits the format
        kTooManyObjects = 12,   // too many objects are selected
        kCannotOpen = 20,       // the file could not be opened
        kCannotRead = 21,       // the file could not be read (also: larger than the format allows)
        kCannotWrite = 22,      // the file could not be written
        kWrongFormat = 23,      // the file has the wrong format
        kReadWriteError = 24,   // an error occurred while reading or writing the file
        kOutOfMemory = 30,      // not enough memory
        kOtherError = 50,       // some other error
    };

    BaseFormat() = default;
    BaseFormat(const BaseFormat&) = delete;
    BaseFormat& operator=(const BaseFormat&) = delete;
    virtual ~BaseFormat();

    // Writes one object. The base writes nothing: false, errorCode unchanged.
    virtual bool exportObject(LCGeoObject* object, const QString& file);
    // Writes the objects selected in GeoObjectManager.
    virtual bool exportAll(const QString& file) = 0;
    // Reads the file and adds its objects to GeoObjectManager.
    virtual bool import(const QString& file) = 0;

    int errorCode = 0;
    // Why the file was refused, for the user (a German line naming the line
    // or element and the limit), where the format knows; else empty.
    QString errorDetail;
};
