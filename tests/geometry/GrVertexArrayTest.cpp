/*
 * Checks GrVertex, a single vertex, and GrVertexArray, many vertices stored as equal-sized float
 * records. A record starts with the position, one float per dimension, followed by the attributes
 * that the mode bits select, which is why tests can index getValues() directly. Rejected calls
 * return 0 or a fallback value, and several also report a message that KexCapture lets the test
 * look up. Each test builds its own objects, so none depends on another having run first.
 */
#include "geometry/meshes/GrVertexArray.h"

#include "geometry/core/Trans.h"
#include "tests/support/KexCapture.h"

#include <gtest/gtest.h>

namespace {

// Starts empty and appends, so the spare capacity comes from AddVert's growth. Vertex i is (i,
// 10+i, 20+i, 30+i) cut to dim coordinates; with dim 2, vertex 1 is (1, 11). Distinct values per
// vertex and axis let a test tell which one it got back.
GrVertexArray grid(int n, int mode, int dim) {
    GrVertexArray a(0, mode, dim);
    for (int i = 0; i < n; ++i) a.AddVert(P4D(i, 10 + i, 20 + i, 30 + i));
    return a;
}

}  // namespace

TEST(GrVertexTest, LayoutFollowsModeBitsInTableOrder) {
    // An offset of 0 means the attribute is absent, since the position occupies the front of the
    // record. Mode 0x11f with dimension 2 gives intensity at 2, colour at 3, normal at 6, texture
    // at 9, alpha at 11 and extra at 12, 13 floats in all.
    struct Case {
        int dim, mode, values, intensity, color, normal, tex, alpha, extra;
    } cases[] = {
        {3, 0, 3, 0, 0, 0, 0, 0, 0},
        {3, 12, 8, 0, 0, 3, 6, 0, 0},
        {2, 0x11f, 2 + 11, 2, 3, 6, 9, 11, 12},
        {1, 0x100, 2, 0, 0, 0, 0, 0, 1},
        {4, 0x200, 4, 0, 0, 0, 0, 0, 0},  // unknown bits take no room
    };
    for (const Case& c : cases) {
        // Watch the argument order: the vertex constructor takes mode before dimension, while
        // GrVertexLayout::of takes dimension first. Both are ints, so a swap would compile.
        GrVertex v(c.mode, c.dim);
        EXPECT_EQ(v.getNumValues(), c.values) << c.mode;
        const GrVertexLayout l = GrVertexLayout::of(c.dim, c.mode);
        EXPECT_EQ(l.intensityOffset, c.intensity);
        EXPECT_EQ(l.colorOffset, c.color);
        EXPECT_EQ(l.normalOffset, c.normal);
        EXPECT_EQ(l.texOffset, c.tex);
        EXPECT_EQ(l.alphaOffset, c.alpha);
        EXPECT_EQ(l.extraOffset, c.extra);
    }
    // The vertex keeps intensity and colour together; the array does not.
    EXPECT_EQ(GrVertex(3, 2).getMode(), 3);
    // Mode 3 asks for intensity and colour, and the array keeps colour only: 2 position floats
    // plus 3 colour floats make 5 per record, hence 25 zeroed floats for 5 vertices.
    GrVertexArray a(5, 3, 2);
    EXPECT_EQ(a.getMode(), 2);
    EXPECT_EQ(a.getNumValues(), 5);
    EXPECT_EQ(a.getNumVertices(), 5);
    EXPECT_EQ(a.getCapacity(), 5);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(a.getValues()[i], 0.0f);
    GrVertexArray none(0, 4, 3);
    EXPECT_EQ(none.getNumVertices(), 0);
    EXPECT_EQ(none.getValues(), nullptr);
}

TEST(GrVertexTest, GetterDefaultsDifferBetweenVertexAndArray) {
    GrVertex v;
    GrVertexArray a(1, 0, 3);
    EXPECT_EQ(v.getAlpha(), 0.0f);
    EXPECT_EQ(v.getIntensity(), 0.0f);
    EXPECT_EQ(a.getAlpha(0), 1.0f);
    EXPECT_EQ(a.getIntensity(0), 1.0f);
    // Index 7 does not exist in this one-vertex array; the getter answers with the same 1 as for a
    // missing attribute instead of failing.
    EXPECT_EQ(a.getAlpha(7), 1.0f);
    EXPECT_EQ(a.getColor(0).a, 1.0f);
    EXPECT_EQ(a.getColor(0).r, 0.0f);
    EXPECT_EQ(v.setNormal(V3D(1, 0, 0)), 0);
    EXPECT_EQ(a.setNormal(0, V3D(1, 0, 0)), 0);
    GrVertexArray n(1, GRV_NORMAL | GRV_EXTRA, 3);
    EXPECT_EQ(n.setNormal(1, V3D(1, 0, 0)), 0);  // index out of range
    EXPECT_EQ(n.setExtra(0, 42), 1);
    EXPECT_EQ(n.getExtra(0), 42);
}

TEST(GrVertexTest, ConvertingConstructorKeepsSharedAttributes) {
    GrVertex src(GRV_NORMAL | GRV_ALPHA | GRV_COLOR, 3);
    src.getValues()[0] = 1;
    src.getValues()[1] = 2;
    src.getValues()[2] = 3;
    src.setNormal(V3D(0, 0, 1));
    src.setAlpha(0.5f);
    src.setColor(RGBAColor(0.1f, 0.2f, 0.3f));

    // Only alpha is common to both modes. Normal and colour are dropped, the third coordinate is
    // cut off, and the texture coordinate that src lacks starts at zero.
    GrVertex narrow(src, GRV_ALPHA | GRV_TEXTURE, 2);
    EXPECT_EQ(narrow.getDimension(), 2);
    EXPECT_EQ(narrow.getNumValues(), 2 + 2 + 1);
    EXPECT_EQ(narrow.getValues()[0], 1.0f);
    EXPECT_EQ(narrow.getValues()[1], 2.0f);
    EXPECT_EQ(narrow.getAlpha(), 0.5f);
    EXPECT_EQ(narrow.getTexCoord(), P2D(0, 0));

    GrVertex wide(src, GRV_NORMAL, 4);
    EXPECT_EQ(wide.getValues()[2], 3.0f);
    EXPECT_EQ(wide.getValues()[3], 0.0f);
    EXPECT_EQ(wide.getNormal(), V3D(0, 0, 1));

    // A dimension of -1 means the source's own dimension is kept.
    GrVertex same(src, src.getMode(), -1);
    EXPECT_EQ(same.getDimension(), 3);
    EXPECT_EQ(same.getColor().g, 0.2f);

    // Position constructors take the attribute values behind the position.
    GrVertex p4(P4D(1, 2, 3, 4), src);
    // Four new position floats plus src's 7 attribute floats (colour 3, normal 3, alpha 1). The
    // attributes must be found by layout, because they start at 3 in src but at 4 here.
    EXPECT_EQ(p4.getNumValues(), 4 + 7);
    EXPECT_EQ(p4.getValues()[3], 4.0f);
    EXPECT_EQ(p4.getNormal(), V3D(0, 0, 1));
    EXPECT_EQ(p4.getAlpha(), 0.5f);
    GrVertex p2(P2D(5, 6), GRV_NORMAL | GRV_TEXTURE, src);
    EXPECT_EQ(p2.getNormal(), V3D(0, 0, 1));
    EXPECT_EQ(p2.getP3D(), P3D(5, 6, 0));
}

TEST(GrVertexTest, AffinCombInterpolatesAndRenormalises) {
    GrVertex a(GRV_NORMAL, 3), b(GRV_NORMAL, 3);
    a.setNormal(V3D(0, 0, 2));  // not of unit length
    b.setNormal(V3D(2, 0, 0));
    b.getValues()[0] = 4;

    // A parameter of 0 hands back the first vertex untouched, so its normal keeps length 2 instead
    // of being renormalised.
    GrVertex copy = AffinComb(a, 0.0, b);
    EXPECT_EQ(copy.getNormal(), V3D(0, 0, 2));
    // Parameters above 1 are clamped to the second vertex: extrapolating would give 0 + 1.5 * 4 =
    // 6, not 4.
    GrVertex end = AffinComb(a, 1.5, b);
    EXPECT_EQ(end.getValues()[0], 4.0f);
    // The blended normal is (1, 0, 1), of length about 1.41, so the unit length checked below can
    // only come from renormalising.
    GrVertex mid = AffinComb(a, 0.5, b);
    EXPECT_FLOAT_EQ(mid.getValues()[0], 2.0f);
    EXPECT_NEAR(mid.getNormal().length(), 1.0, 1e-6);

    // The weights belong to the vertices in argument order: 0.5 * 0 + 0.25 * 4 + 0.25 * 4 = 2.
    GrVertex c3 = AffinComb(a, b, b, V3D(0.5, 0.25, 0.25));
    EXPECT_FLOAT_EQ(c3.getValues()[0], 2.0f);
    EXPECT_NEAR(c3.getNormal().length(), 1.0, 1e-6);

    test::KexCapture cap;
    // On a mode mismatch a usable vertex still comes back, reduced to the bare position.
    GrVertex bad = AffinComb(a, 0.5, GrVertex(0, 3));
    EXPECT_TRUE(cap.has(4, "Different modes"));
    EXPECT_EQ(bad.getMode(), 0);
    EXPECT_EQ(bad.getNumValues(), 3);
}

TEST(GrVertexArrayTest, AppendGrowsByStepAndKeepsOneFreeRecord) {
    GrVertexArray a;
    EXPECT_EQ(a.AddVert(P3D(1, 2, 3)), 1);
    EXPECT_EQ(a.getCapacity(), 10);

    GrVertexArray full(5, GRV_NORMAL, 3);
    full.setNormal(4, V3D(1, 1, 1));
    EXPECT_EQ(full.AddVert(P3D(7, 8, 9)), 1);
    // The array was created exactly full, so one append adds a whole step of 10 to the capacity of
    // 5.
    EXPECT_EQ(full.getCapacity(), 15);
    EXPECT_EQ(full.getNumVertices(), 6);
    EXPECT_EQ(full.getP3D(5), P3D(7, 8, 9));
    EXPECT_EQ(full.getNormal(5), V3D(0, 0, 0));
    EXPECT_EQ(full.getNormal(4), V3D(1, 1, 1));
    // A record is 6 floats here, so this walks the nine spare records behind the six used ones.
    // Growth has to zero them, or later appends could expose stale attributes.
    for (int i = 6 * 6; i < 15 * 6; ++i) EXPECT_EQ(full.getValues()[i], 0.0f);

    full.compact();
    EXPECT_EQ(full.getCapacity(), 6);
    EXPECT_EQ(full.getP3D(5), P3D(7, 8, 9));

    // Appending a record of the array itself survives the buffer moving.
    GrVertexArray self(0, 0, 3);
    // The smallest step forces frequent reallocation. The source record lives in the buffer being
    // replaced, so it must be copied before that buffer is released.
    self.setGrowStep(1);
    self.AddVert(P3D(1, 2, 3));
    for (int i = 0; i < 20; ++i) ASSERT_EQ(self.addVertex(self, 0), 1);
    EXPECT_EQ(self.getP3D(20), P3D(1, 2, 3));
}

TEST(GrVertexArrayTest, PositionAccessorsByDimension) {
    GrVertexArray a2 = grid(2, 0, 2);
    // Coordinates that the array lacks read as 0, w included. The fallback for a bad index,
    // checked next, has w = 1 instead, so the two cases can be told apart.
    EXPECT_EQ(a2.getP4D(1), P4D(1, 11, 0, 0));
    EXPECT_EQ(a2.getP4D(2), P4D(0, 0, 0, 1));
    EXPECT_EQ(a2.getP3D(1), P3D(1, 11, 0));
    EXPECT_EQ(a2.getP2D(-1), P2D(0, 0));
    EXPECT_EQ(a2.setP2D(2, P2D(1, 1)), 0);

    GrVertexArray a1 = grid(1, 0, 1);
    EXPECT_EQ(a1.getP2D(0), P2D(0, 0));
    EXPECT_EQ(a1.getNumValues(), 1);
    EXPECT_EQ(a1.AddVert(3.5), 1);
    EXPECT_EQ(a1.getP1D(1), 3.5);
    EXPECT_EQ(a1.getP4D(1), P4D(3.5, 0, 0, 0));

    GrVertexArray a4 = grid(1, 0, 4);
    EXPECT_EQ(a4.getP4D(0), P4D(0, 10, 20, 30));
    // Writing three coordinates into a four-dimensional record leaves w at 30.
    a4.setP3D(0, P3D(1, 2, 3));
    EXPECT_EQ(a4.getP4D(0), P4D(1, 2, 3, 30));

    // Above four dimensions the getters differ: getP3D still delivers the first three coordinates,
    // while getP2D and getP4D return the same fallbacks as for a bad index.
    GrVertexArray a5(1, 0, 5);
    a5.setP4D(0, P4D(1, 2, 3, 4));
    EXPECT_EQ(a5.getP3D(0), P3D(1, 2, 3));
    EXPECT_EQ(a5.getP2D(0), P2D(0, 0));
    EXPECT_EQ(a5.getP4D(0), P4D(0, 0, 0, 1));

    // Scaling covers w too, from 30 to 60.
    a4.scale(2.0);
    EXPECT_EQ(a4.getP4D(0), P4D(2, 4, 6, 60));
}

TEST(GrVertexArrayTest, SetVertexGrowsToStepMultipleAndChecksLayout) {
    test::KexCapture cap;
    GrVertexArray a;
    // Writing past the end extends the array: index 23 needs 24 records, and the capacity goes to
    // the next multiple of the step, 30. The count becomes index + 1.
    EXPECT_EQ(a.setVertex(23, GrVertex(P3D(1, 2, 3)), 0), 1);
    EXPECT_EQ(a.getCapacity(), 30);
    EXPECT_EQ(a.getNumVertices(), 24);
    EXPECT_EQ(a.getP3D(23), P3D(1, 2, 3));
    EXPECT_EQ(a.setVertex(5, GrVertex(P3D(4, 5, 6)), 0), 1);
    EXPECT_EQ(a.getNumVertices(), 24);
    EXPECT_TRUE(cap.empty());

    EXPECT_EQ(a.setVertex(-1, GrVertex(), 0), 0);
    EXPECT_TRUE(cap.has(4, "Index out of Range"));
    // With a last argument of 0 nothing is adapted, so a vertex whose mode or dimension differs is
    // refused and the array stays as it was.
    EXPECT_EQ(a.setVertex(0, GrVertex(GRV_NORMAL, 3), 0), 0);
    EXPECT_TRUE(cap.has(4, "Vertex has wrong mode"));
    EXPECT_EQ(a.addGrVertex(GrVertex(0, 2), 0), 0);
    EXPECT_TRUE(cap.has(4, "Vertex has wrong dimension"));
    EXPECT_EQ(a.getNumVertices(), 24);

    // Success returns the new vertex's index, which is 0 for a first append, the same value a
    // refusal gives. The count tells the two apart.
    EXPECT_EQ(a.addGrVertex(GrVertex(P3D(9, 9, 9)), 0), 24);
    EXPECT_EQ(a.getVertex(24).getP3D(), P3D(9, 9, 9));
    // The same message was already captured for index -1, so it must be cleared for the next check
    // to prove anything.
    cap.clear();
    GrVertex out = a.getVertex(25);
    EXPECT_TRUE(cap.has(4, "Index out of Range"));
    EXPECT_EQ(out.getNumValues(), 3);
}

TEST(GrVertexArrayTest, AdaptingWidensArrayOrNarrowsVertex) {
    GrVertexArray a(2, GRV_NORMAL, 3);
    a.setNormal(0, V3D(0, 0, 1));
    a.setP3D(1, P3D(1, 2, 3));
    GrVertex coloured(GRV_COLOR, 3);
    coloured.setColor(RGBAColor(1, 0, 0));
    // With a last argument of 1 the array takes over the vertex's mode rather than the union of
    // both. Normal and colour each take 3 floats, so the record size stays 6 and only getMode()
    // shows the change.
    EXPECT_EQ(a.addGrVertex(coloured, 1), 2);
    EXPECT_EQ(a.getMode(), GRV_COLOR);  // normals dropped
    EXPECT_EQ(a.getNumValues(), 6);
    EXPECT_EQ(a.getP3D(1), P3D(1, 2, 3));
    EXPECT_EQ(a.getColor(2).r, 1.0f);

    // A narrower vertex is converted to the array's layout.
    EXPECT_EQ(a.setVertex(0, GrVertex(0, 2), 1), 1);
    EXPECT_EQ(a.getDimension(), 3);
    EXPECT_EQ(a.getMode(), GRV_COLOR);

    // Intensity and colour together: the array keeps colour, the vertex fits.
    GrVertex both(GRV_INTENSITY | GRV_COLOR, 3);
    both.setColor(RGBAColor(0, 1, 0));
    GrVertexArray b;
    // The vertex has intensity at 3 and colour from 4, the array has colour from 3. Copying the
    // floats unconverted would put green one place too far, so the vertex must be converted as
    // well.
    EXPECT_EQ(b.addGrVertex(both, 1), 0);
    EXPECT_EQ(b.getMode(), GRV_COLOR);
    EXPECT_EQ(b.getNumVertices(), 1);
    EXPECT_EQ(b.getColor(0).g, 1.0f);
}

TEST(GrVertexArrayTest, ConvertingCopyKeepsEveryVertex) {
    GrVertexArray src = grid(4, GRV_NORMAL, 3);
    src.setNormal(2, V3D(0, 1, 0));
    // The first mode is the delicate one: the new array drops intensity, and its vertices must
    // follow that reduced mode or they would be refused with a message.
    for (int mode : {GRV_COLOR | GRV_INTENSITY, GRV_NORMAL | GRV_ALPHA, 0}) {
        test::KexCapture cap;
        GrVertexArray c(src, mode, 2);
        EXPECT_TRUE(cap.empty()) << mode;
        EXPECT_EQ(c.getNumVertices(), 4) << mode;
        EXPECT_EQ(c.getDimension(), 2);
        EXPECT_EQ(c.getP2D(3), P2D(3, 13)) << mode;
        EXPECT_EQ(c.getGrowStep(), src.getGrowStep());
    }
    GrVertexArray c(src, GRV_NORMAL | GRV_ALPHA);
    EXPECT_EQ(c.getNormal(2), V3D(0, 1, 0));
    // Alpha added by conversion is stored as 0, unlike the 1 that getAlpha reports for an array
    // without alpha.
    EXPECT_EQ(c.getAlpha(2), 0.0f);

    GrVertexArray m = src;
    m.changeMode(GRV_INTENSITY | GRV_COLOR);
    EXPECT_EQ(m.getMode(), GRV_COLOR);
    EXPECT_EQ(m.getNumVertices(), 4);
    EXPECT_EQ(m.getP3D(3), P3D(3, 13, 23));
}

TEST(GrVertexArrayTest, CopiesAreDeepAndIncludeSpareRecords) {
    GrVertexArray a = grid(3, GRV_EXTRA, 3);
    a.remVertex(2);  // the last record only drops out of the count
    GrVertexArray b(a);
    EXPECT_EQ(b.getCapacity(), a.getCapacity());
    // Records are 4 floats, so index 8 is the x of the removed vertex 2, still present in the
    // copied buffer.
    EXPECT_EQ(b.getValues()[2 * 4], 2.0f);
    b.setP3D(0, P3D(9, 9, 9));
    EXPECT_EQ(a.getP3D(0), P3D(0, 10, 20));
    GrVertexArray c;
    c = b;
    // Self-assignment must not release the buffer before reading from it.
    c = c;
    EXPECT_EQ(c.getP3D(0), P3D(9, 9, 9));
    EXPECT_EQ(c.getMode(), GRV_EXTRA);
}

TEST(GrVertexArrayTest, AddVertexFromOtherArrayConvertsThroughGetters) {
    test::KexCapture cap;
    GrVertexArray src = grid(2, GRV_NORMAL, 3);
    src.setNormal(1, V3D(0, 0, 1));
    GrVertexArray dst(0, GRV_NORMAL | GRV_ALPHA | GRV_INTENSITY, 2);
    EXPECT_EQ(dst.addVertex(src, 1), 1);
    EXPECT_EQ(dst.getP2D(0), P2D(1, 11));
    EXPECT_EQ(dst.getNormal(0), V3D(0, 0, 1));
    // Here the missing attributes come from the source array's getters, so they are stored as 1,
    // not as the 0 that the converting constructor leaves.
    EXPECT_EQ(dst.getAlpha(0), 1.0f);
    EXPECT_EQ(dst.getIntensity(0), 1.0f);
    EXPECT_EQ(dst.addVertex(src, 2), 0);
    EXPECT_TRUE(cap.has(4, "Index out of range"));

    GrVertexArray same(0, GRV_NORMAL, 3);
    EXPECT_EQ(same.addVertex(src, 1), 1);
    EXPECT_EQ(same.getVertex(0).getNormal(), V3D(0, 0, 1));
}

TEST(GrVertexArrayTest, RemoveAndCopyVertex) {
    test::KexCapture cap;
    GrVertexArray a = grid(4, 0, 3);
    EXPECT_EQ(a.remVertex(1), 1);
    EXPECT_EQ(a.getNumVertices(), 3);
    // Removing from the middle closes the gap and leaves no spare records, whereas removing the
    // last vertex keeps the buffer.
    EXPECT_EQ(a.getCapacity(), 3);
    EXPECT_EQ(a.getP3D(1), P3D(2, 12, 22));
    EXPECT_EQ(a.remVertex(3), 0);
    EXPECT_TRUE(cap.has(4, "Index out of Range"));

    GrVertexArray src(1, GRV_COLOR | GRV_TEXTURE, 4);
    src.setP4D(0, P4D(1, 2, 3, 4));
    src.setColor(0, RGBAColor(0.5f, 0.25f, 0.125f));
    src.setTexCoord(0, P2D(0.5, 1));
    GrVertexArray dst(2, GRV_COLOR | GRV_ALPHA, 3);
    EXPECT_EQ(dst.copyVertex(src, 0, 1), 1);
    EXPECT_EQ(dst.getP3D(1), P3D(1, 2, 3));
    EXPECT_EQ(dst.getColor(1).b, 0.125f);
    EXPECT_EQ(dst.getAlpha(1), 1.0f);  // the source's default
    EXPECT_EQ(dst.copyVertex(src, 1, 0), 0);
    // Unlike setVertex, copyVertex does not extend the array: a target index equal to the count is
    // refused.
    EXPECT_EQ(dst.copyVertex(src, 0, 2), 0);
}

TEST(GrVertexArrayTest, ArrayAffinCombAndModeMismatch) {
    GrVertexArray a(3, GRV_NORMAL, 3);
    a.setP3D(1, P3D(3, 0, 0));
    a.setP3D(2, P3D(0, 3, 0));
    a.setNormal(0, V3D(0, 0, 4));
    a.setNormal(1, V3D(0, 0, 4));
    a.setNormal(2, V3D(0, 0, 4));
    GrVertex v = a.AffinComb(0, 1, 2, V3D(1.0 / 3, 1.0 / 3, 1.0 / 3));
    EXPECT_NEAR(v.getP3D().x, 1.0, 1e-6);
    // The weighted sum is (0, 0, 4), so the unit result shows that the array version renormalises
    // too.
    EXPECT_EQ(v.getNormal(), V3D(0, 0, 1));

    test::KexCapture cap;
    GrVertex out(GRV_COLOR, 2);
    // These weights select vertex 1 alone. The mismatch strips the colour from out, but the
    // position is still filled in.
    a.AffinComb(0, 1, 2, V3D(0, 1, 0), out);
    EXPECT_TRUE(cap.has(4, "Different modes"));
    EXPECT_EQ(out.getMode(), 0);
    EXPECT_EQ(out.getP3D(), P3D(3, 0, 0));

    // Records of one float: the reset vertex is not filled from them (the
    // buffer holds exactly one float, so a read past it would be caught).
    GrVertexArray shortRecords(1, 0, 1);
    GrVertex out2(GRV_NORMAL, 3);
    // A leftover value that the reset must clear; the position is expected to be all zeros
    // afterwards.
    out2.getValues()[0] = 5;
    cap.clear();
    shortRecords.AffinComb(0, 0, 0, V3D(1, 1, 1), out2);
    EXPECT_TRUE(cap.has(4, "Different modes"));
    EXPECT_EQ(out2.getNumValues(), 3);
    EXPECT_EQ(out2.getP3D(), P3D(0, 0, 0));
}

TEST(GrVertexArrayTest, EqualVerticesHonoursMask) {
    GrVertexArray a(2, GRV_NORMAL | GRV_EXTRA, 3);
    a.setNormal(0, V3D(1, 0, 0));
    a.setExtra(1, 3);
    // Positions are compared whatever the mask; mask bits add attributes to the comparison. A bit
    // for an attribute the array lacks, such as colour below, has no effect.
    EXPECT_EQ(a.equalVertices(0, 1, 0), 1);
    EXPECT_EQ(a.equalVertices(0, 1, GRV_NORMAL), 0);
    EXPECT_EQ(a.equalVertices(0, 1, GRV_EXTRA), 0);
    EXPECT_EQ(a.equalVertices(0, 1, GRV_COLOR), 1);
    // A difference of 1e-5 in one coordinate already counts as unequal.
    a.setP3D(1, P3D(0, 0, 1e-5));
    EXPECT_EQ(a.equalVertices(0, 1, 0), 0);
}

TEST(GrVertexArrayTest, TransformMovesPositionsAndNormalsOfSpaceArraysOnly) {
    GrVertexArray a(1, GRV_NORMAL, 3);
    a.setP3D(0, P3D(1, 1, 1));
    a.setNormal(0, V3D(1, 0, 0));
    a.transform(Trans(TRANS_SCALING, 2, 3, 4));
    EXPECT_EQ(a.getP3D(0), P3D(2, 3, 4));
    // Normals transform by the inverse transpose, so stretching x by 2 halves the normal's x.
    EXPECT_EQ(a.getNormal(0), V3D(0.5, 0, 0));  // not renormalised
    a.transform(Trans(TRANS_TRANSLATION, 1, 2, 3));
    EXPECT_EQ(a.getP3D(0), P3D(3, 5, 7));

    GrVertexArray flat = grid(1, 0, 2);
    // The translation would give (1, 12) if it were applied; a two-dimensional array is left
    // alone.
    flat.transform(Trans(TRANS_TRANSLATION, 1, 2, 3));
    EXPECT_EQ(flat.getP2D(0), P2D(0, 10));
}
