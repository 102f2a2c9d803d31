#pragma once
// Roots of the kit's curve and surface classes and the two class-name
// registries through which kit objects tell their type at run time.
//
// Each family (GeoObject classes, mesh classes) has one process-wide
// ClassNameList. A type value (GeoTypeInfo, MeshTypeInfo) holds the index of
// its class name there; two values of one family stand for the same class
// exactly when their indices are equal. Only the names leave the process.
//
// The registries are created on first use, already holding the kit's class
// names, so no lookup depends on the order in which the static initialisers
// of different files run. A class registers and keeps its type value with
//
//     class ParamCurve : public CurveWithBorder {
//     public:
//         KEX_GEO_TYPE(ParamCurve)
//         GeoTypeInfo typeInfo() const override { return classTypeInfo(); }
//     };
//
// (KEX_MESH_TYPE for the mesh family). The value is made on the first call,
// from any thread or initialiser; a name missing from the registry is
// appended then.

#include "geometry/core/C_Str.h"

class ClassNameList {
public:
    ClassNameList();  // capacity 100
    explicit ClassNameList(int capacity);
    ~ClassNameList();
    ClassNameList(const ClassNameList&) = delete;
    ClassNameList& operator=(const ClassNameList&) = delete;

    // Index of the name (the last equal one); an unknown name is appended and
    // its index returned. The array grows past its capacity; -1 only when
    // memory runs out (reported).
    int indexOf(const C_Str& name);
    // Copy of the name, the empty string for an index outside 0..count-1.
    C_Str at(int index) const;
    // Deletes every registered name; count and array stay, the indices stay
    // taken and answer the empty string.
    void clear();

    int count = 0;
    int capacity = 0;
    C_Str** names = nullptr;
};

class GeoTypeInfo {
public:
    explicit GeoTypeInfo(const char* className);
    explicit GeoTypeInfo(const C_Str& className);

    // The registered name; the empty string for an index outside the registry.
    C_Str name() const;
    int index() const { return index_; }
    bool operator==(const GeoTypeInfo& other) const { return index_ == other.index_; }
    bool operator!=(const GeoTypeInfo& other) const { return index_ != other.index_; }

    // The registry of the GeoObject family (created with the kit's names).
    static ClassNameList& registry();

private:
    int index_;
};

class MeshTypeInfo {
public:
    explicit MeshTypeInfo(const char* className);
    explicit MeshTypeInfo(const C_Str& className);

    C_Str name() const;
    int index() const { return index_; }
    bool operator==(const MeshTypeInfo& other) const { return index_ == other.index_; }
    bool operator!=(const MeshTypeInfo& other) const { return index_ != other.index_; }

    // The registry of the mesh family (created with the kit's names).
    static ClassNameList& registry();

private:
    int index_;
};

// The kit's class names in registration order, 26 per family.
extern const char* const kGeoClassNames[26];
extern const char* const kMeshClassNames[26];

// Declares `static const GeoTypeInfo& classTypeInfo()` for a class: its
// process-wide type value, registered on first use.
#define KEX_GEO_TYPE(ClassName)                                \
    static const GeoTypeInfo& classTypeInfo()                  \
    {                                                          \
        static const GeoTypeInfo kexTypeInfo(#ClassName);      \
        return kexTypeInfo;                                    \
    }

#define KEX_MESH_TYPE(ClassName)                               \
    static const MeshTypeInfo& classTypeInfo()                 \
    {                                                          \
        static const MeshTypeInfo kexTypeInfo(#ClassName);     \
        return kexTypeInfo;                                    \
    }

// Root of the kit's curves, surfaces and approximation structures.
class GeoObject {
public:
    virtual ~GeoObject();
};

// Root of the curves and surfaces with a parameter border.
class GeoObjectWithBorder : public GeoObject {
public:
    ~GeoObjectWithBorder() override;
    KEX_GEO_TYPE(GeoObjectWithBorder)
    virtual GeoTypeInfo typeInfo() const;
};
