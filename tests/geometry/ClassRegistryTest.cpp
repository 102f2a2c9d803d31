#include "geometry/core/ClassRegistry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A class of the mesh family with a name the kit does not know beforehand.
class ProbeMesh {
public:
    KEX_MESH_TYPE(ProbeMesh)
};

class ProbeCurve : public GeoObjectWithBorder {
public:
    KEX_GEO_TYPE(ParamCurve)
    GeoTypeInfo typeInfo() const override { return classTypeInfo(); }
};

TEST(ClassRegistry, RegistriesStartWithTheKitNamesInOrder)
{
    ClassNameList& geo = GeoTypeInfo::registry();
    ClassNameList& mesh = MeshTypeInfo::registry();
    // Other tests may have appended names; the kit's come first.
    ASSERT_GE(geo.count, 26);
    ASSERT_GE(mesh.count, 26);
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(std::string(geo.at(i).c_str()), kGeoClassNames[i]);
        EXPECT_EQ(std::string(mesh.at(i).c_str()), kMeshClassNames[i]);
    }
    EXPECT_TRUE(geo.at(3) == "GeoObjectWithBorder");
    EXPECT_TRUE(mesh.at(16) == "PolygonalMesh");
}

TEST(ClassRegistry, TypeValuesStandForNames)
{
    const int before = GeoTypeInfo::registry().count;
    GeoObjectWithBorder root;
    EXPECT_TRUE(root.typeInfo().name() == "GeoObjectWithBorder");
    EXPECT_EQ(root.typeInfo(), GeoTypeInfo("GeoObjectWithBorder"));

    ProbeCurve curve;
    const GeoObjectWithBorder& asRoot = curve;
    EXPECT_TRUE(asRoot.typeInfo().name() == "ParamCurve");
    EXPECT_NE(asRoot.typeInfo(), root.typeInfo());
    EXPECT_EQ(GeoTypeInfo::registry().count, before);

    // An unknown name is appended once; both families are separate.
    const int meshBefore = MeshTypeInfo::registry().count;
    MeshTypeInfo probe = ProbeMesh::classTypeInfo();
    EXPECT_TRUE(probe.name() == "ProbeMesh");
    const int after = MeshTypeInfo::registry().count;
    EXPECT_LE(after, meshBefore + 1);
    EXPECT_EQ(MeshTypeInfo(C_Str("ProbeMesh")), probe);
    EXPECT_EQ(MeshTypeInfo("ProbeMesh").index(), probe.index());
    EXPECT_EQ(MeshTypeInfo::registry().count, after);
    EXPECT_EQ(GeoTypeInfo::registry().count, before);
}

TEST(ClassNameList, RegistersOnceAndAnswersEmptyOutsideItsRange)
{
    ClassNameList list;
    EXPECT_EQ(list.capacity, 100);
    EXPECT_EQ(list.indexOf(C_Str("A")), 0);
    EXPECT_EQ(list.indexOf(C_Str("B")), 1);
    EXPECT_EQ(list.indexOf(C_Str("A")), 0);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.indexOf(C_Str("a")), 2);  // exact characters
    EXPECT_EQ(list.at(-1).length(), 0u);
    EXPECT_EQ(list.at(3).length(), 0u);
    EXPECT_TRUE(list.at(1) == "B");

    GeoTypeInfo known("GeoObject");
    EXPECT_TRUE(known.name() == "GeoObject");

    // Past the capacity the list grows instead of writing past its array.
    ClassNameList small(2);
    for (int i = 0; i < 150; ++i) {
        std::string name = "n";
        name += std::to_string(i);  // (GCC 12 warns falsely on "n" + std::string)
        EXPECT_EQ(small.indexOf(C_Str(name.c_str())), i);
    }
    EXPECT_TRUE(small.at(149) == "n149");
    EXPECT_EQ(small.indexOf(C_Str("n7")), 7);

    // After clear the indices stay taken and answer the empty string.
    small.clear();
    EXPECT_EQ(small.count, 150);
    EXPECT_EQ(small.at(7).length(), 0u);
    EXPECT_EQ(small.indexOf(C_Str("n7")), 150);
}

}  // namespace
