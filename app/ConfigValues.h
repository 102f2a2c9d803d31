#pragma once
// The values of the settings store: one field per key of SettingsKeys.h,
// named after the key, with its plain getter and setter (getFieldOfView,
// setFieldOfView, ...; colours are exchanged as QColor). Setters raise
// `changed`. ConfigManager adds the files and the accessors with behaviour of
// their own.

#include "app/SettingsKeys.h"
#include "geometry/core/Points.h"
#include "geometry/core/RGBAColor.h"

#include <QColor>
#include <QString>

#include <string>
#include <vector>

// Value types of the key table: the field, what getters return, what setters
// take, and the conversions between them.
#define GLIDORA_CM_TYPE_Int int
#define GLIDORA_CM_TYPE_Bool bool
#define GLIDORA_CM_TYPE_Double double
#define GLIDORA_CM_TYPE_Float float
#define GLIDORA_CM_TYPE_String QString
#define GLIDORA_CM_TYPE_Point P3D
#define GLIDORA_CM_TYPE_Color RGBAColor
#define GLIDORA_CM_TYPE_Secret QString
#define GLIDORA_CM_TYPE_Password QString
#define GLIDORA_CM_TYPE_List std::vector<std::string>

#define GLIDORA_CM_OUT_Int int
#define GLIDORA_CM_OUT_Bool bool
#define GLIDORA_CM_OUT_Double double
#define GLIDORA_CM_OUT_Float float
#define GLIDORA_CM_OUT_String QString
#define GLIDORA_CM_OUT_Point P3D
#define GLIDORA_CM_OUT_Color QColor
#define GLIDORA_CM_OUT_Secret QString
#define GLIDORA_CM_OUT_Password QString

#define GLIDORA_CM_IN_Int int
#define GLIDORA_CM_IN_Bool bool
#define GLIDORA_CM_IN_Double double
#define GLIDORA_CM_IN_Float float
#define GLIDORA_CM_IN_String const QString&
#define GLIDORA_CM_IN_Point const P3D&
#define GLIDORA_CM_IN_Color const QColor&
#define GLIDORA_CM_IN_Secret const QString&
#define GLIDORA_CM_IN_Password const QString&

#define GLIDORA_CM_TO_Int(v) v
#define GLIDORA_CM_TO_Bool(v) v
#define GLIDORA_CM_TO_Double(v) v
#define GLIDORA_CM_TO_Float(v) v
#define GLIDORA_CM_TO_String(v) v
#define GLIDORA_CM_TO_Point(v) v
#define GLIDORA_CM_TO_Color(v) ConfigValues::toQColor(v)
#define GLIDORA_CM_TO_Secret(v) v
#define GLIDORA_CM_TO_Password(v) v

#define GLIDORA_CM_FROM_Int(v) v
#define GLIDORA_CM_FROM_Bool(v) v
#define GLIDORA_CM_FROM_Double(v) v
#define GLIDORA_CM_FROM_Float(v) v
#define GLIDORA_CM_FROM_String(v) v
#define GLIDORA_CM_FROM_Point(v) v
#define GLIDORA_CM_FROM_Color(v) ConfigValues::fromQColor(v)
#define GLIDORA_CM_FROM_Secret(v) v
#define GLIDORA_CM_FROM_Password(v) v

// Accessors by the table's access column.
#define GLIDORA_CM_GET_PLAIN(T, KEY, Name) \
    GLIDORA_CM_OUT_##T get##Name() const { return GLIDORA_CM_TO_##T(KEY); }
#define GLIDORA_CM_GET_GET GLIDORA_CM_GET_PLAIN
#define GLIDORA_CM_GET_SET(T, KEY, Name)
#define GLIDORA_CM_GET_NONE(T, KEY, Name)
#define GLIDORA_CM_SET_PLAIN(T, KEY, Name)    \
    void set##Name(GLIDORA_CM_IN_##T value) { \
        KEY = GLIDORA_CM_FROM_##T(value);     \
        changed = true;                       \
    }
#define GLIDORA_CM_SET_SET GLIDORA_CM_SET_PLAIN
#define GLIDORA_CM_SET_GET(T, KEY, Name)
#define GLIDORA_CM_SET_NONE(T, KEY, Name)
#define GLIDORA_CM_ACCESSORS(T, KEY, Name, access, initial, missing, kept) \
    GLIDORA_CM_GET_##access(T, KEY, Name) GLIDORA_CM_SET_##access(T, KEY, Name)
#define GLIDORA_CM_FIELD(T, KEY, Name, access, initial, missing, kept) GLIDORA_CM_TYPE_##T KEY;

class ConfigValues {
public:
    ConfigValues();

    // Every setting to its initial value.
    void setDefaults();

    GLIDORA_SETTINGS(GLIDORA_CM_ACCESSORS)

    bool isChanged() const { return changed; }
    void setChanged(bool on) { changed = on; }

    // Colour components 0 to 1.
    static QColor toQColor(const RGBAColor& c);
    static RGBAColor fromQColor(const QColor& c);

protected:
    GLIDORA_SETTINGS(GLIDORA_CM_FIELD)

    // A setting was changed since the file was last read or written.
    bool changed = false;
};
