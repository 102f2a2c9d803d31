// The geo-object base: defaults, the common XML keys, the modified flag and
// the highlight animation.
#include "tests/LCGeoObj/GeoTestSupport.h"

#include <QDir>

#include <vector>

using namespace geotest;

namespace {

class GeoObjectTest : public GeoTest {};

// A folder is the plainest concrete geo object.
struct CountingFolder : ObjectContainer {
    // Counts calls of the hook that setModified() runs, separately from the flag itself.
    int modifiedCalls = 0;
    void onModified() override { ++modifiedCalls; }
};

}  // namespace

TEST_F(GeoObjectTest, NewObjectDefaults) {
    ObjectContainer o;
    EXPECT_EQ(o.name(), "Object");
    EXPECT_EQ(o.priority(), 0);
    EXPECT_FALSE(o.isLocked());
    EXPECT_FALSE(o.isModified());
    EXPECT_NE(o.id(), 0u);
    EXPECT_EQ(o.lastChangeKind(), kNoRun);
}

TEST_F(GeoObjectTest, BaseKeysRoundTripAndMissingLockUnlocks) {
    test::TempDir dir;
    ObjectContainer a;
    // Markup characters, quotes and an umlaut here, and a line break in the remark, have to
    // survive the escaping in the XML text.
    a.setName(QStringLiteral("Gipfel <&> \"Süd\""));
    a.setRemark(QStringLiteral("Zeile 1\nZeile 2"));
    a.setLink(QStringLiteral("https://example.org/a?b=1&c=2"));
    a.setPriority(-17);
    // The top bit is set, so the id only comes back whole if it is read as an unsigned 64-bit
    // number.
    a.setId(0xFEDCBA9876543210ull);
    a.setLocked(true);

    XML_File root;
    ASSERT_TRUE(root.openForSaveToString(QStringLiteral("T")));
    XML_File withLock = root.addElement(QStringLiteral("A"));
    a.save(withLock);
    XML_File noLock = root.addElement(QStringLiteral("B"));
    // Written by hand instead of with save(), so that the element holds a name and no other key.
    noLock.writeString(QStringLiteral("Name"), QStringLiteral("B"));
    const QString text = closeToText(root);

    XML_File in;
    ASSERT_TRUE(in.openForLoadFromString(text, QStringLiteral("T")));
    ObjectContainer b;
    XML_File ea = in.getElement(QStringLiteral("A"));
    ASSERT_TRUE(b.load(ea));
    EXPECT_EQ(b.name(), a.name());
    EXPECT_EQ(b.remark(), a.remark());
    EXPECT_EQ(b.link(), a.link());
    EXPECT_EQ(b.priority(), -17);
    EXPECT_EQ(b.id(), 0xFEDCBA9876543210ull);
    EXPECT_TRUE(b.isLocked());

    XML_File eb = in.getElement(QStringLiteral("B"));
    // Loaded into the same object on purpose: b still holds the remark and the lock of "A", which
    // shows what a missing key does to each.
    ASSERT_TRUE(b.load(eb));
    EXPECT_EQ(b.name(), "B");
    EXPECT_EQ(b.remark(), a.remark()) << "a missing key keeps the value";
    EXPECT_FALSE(b.isLocked()) << "a missing \"Locked\" unlocks";
}

TEST_F(GeoObjectTest, RelativeLinkIsResolvedAgainstTheFilesFolder) {
    test::TempDir dir;
    const std::string file = dir.file("o.xml");
    for (const char* prefix : {"*RELATIVE*", "*relative*", "*Relative*"}) {
        // A real file is needed, as the link is resolved against its folder. The marker counts in
        // any letter case and the blanks around the text are dropped, so "  *RELATIVE*bild.jpg "
        // becomes the folder plus "/bild.jpg".
        test::writeFile(file,
                        std::string("<Root FileFormat=\"T\"><Link>  ") + prefix + "bild.jpg </Link></Root>");
        XML_File root;
        ASSERT_TRUE(root.openForLoad(QString::fromStdString(file), QStringLiteral("T")));
        ObjectContainer o;
        o.load(root);
        EXPECT_EQ(o.link(), QString::fromStdString(dir.path()) + "/bild.jpg") << prefix;
    }
}

TEST_F(GeoObjectTest, MarkingModifiedAgainCallsTheHookButLeavesTheManager) {
    CountingFolder o;
    gom()->setModified(false);
    o.setModified(true);
    EXPECT_TRUE(gom()->isModified());
    EXPECT_EQ(o.modifiedCalls, 1);
    // Only the manager's flag is cleared; the object stays marked, so the next call is a repeated
    // mark.
    gom()->setModified(false);
    o.setModified(true);
    EXPECT_EQ(o.modifiedCalls, 2);
    EXPECT_FALSE(gom()->isModified()) << "only the first mark sets the project modified";
}

TEST_F(GeoObjectTest, HighlightRisesThenFadesAndCountsTheGroupDown) {
    // Hand-worked from the step rule: +0.2 capped at 1 while rising, -0.2
    // while falling, in double arithmetic stored as float.
    ObjectContainer a, b;
    // Only a gets an offset; b stays without one for the check on the return value further down.
    a.setHighlightOffset(P2D(10.0, -20.0));
    for (ObjectContainer* o : {&a, &b}) {
        o->setHighlightFactor(0.1f);
        o->setHighlightRising(true);
    }
    // Set by hand to the two objects animated here. An object that reaches 0 takes one off, and at
    // 0 the run ends.
    gom()->highlightCount = 2;
    gom()->highlightRunning = true;
    std::vector<float> seen;
    P2D out;
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(a.stepHighlight(out));
        b.stepHighlight(out);
        seen.push_back(a.highlightFactor());
    }
    // From 0.1 the fifth step would give 1.1 and is capped at 1; the sixth stays there, as the
    // fall starts only when the rising flag is cleared.
    const std::vector<float> rising = {0.3f, 0.5f, 0.7f, 0.9f, 1.0f, 1.0f};
    for (size_t i = 0; i < rising.size(); ++i) EXPECT_NEAR(seen[i], rising[i], 1e-6) << i;

    a.setHighlightRising(false);
    b.setHighlightRising(false);
    const float falling[] = {0.8f, 0.6f, 0.4f, 0.2f};
    for (float expected : falling) {
        EXPECT_TRUE(a.stepHighlight(out));
        b.stepHighlight(out);
        EXPECT_NEAR(a.highlightFactor(), expected, 1e-6);
    }
    // A float residue just above 0, then below 0: set to 0 and counted down.
    a.stepHighlight(out);
    EXPECT_GT(a.highlightFactor(), 0.0f);
    EXPECT_LT(a.highlightFactor(), 1e-6f);
    // The offset is scaled with the factor from before the step: 10 x 0.2 = 2, although the factor
    // itself is almost 0 by now.
    EXPECT_NEAR(out.x, 10.0 * 0.2, 1e-5);
    a.stepHighlight(out);
    EXPECT_EQ(a.highlightFactor(), 0.0f);
    EXPECT_EQ(gom()->highlightCount, 1);
    EXPECT_TRUE(gom()->highlightRunning);
    // b has made four falling steps and stands at about 0.2. This fifth one leaves the small
    // residue and the sixth sets it to 0, which takes the count from 1 to 0.
    EXPECT_FALSE(b.stepHighlight(out)) << "an object without offset animates but reports no offset";
    EXPECT_GT(b.highlightFactor(), 0.0f);
    b.stepHighlight(out);
    EXPECT_EQ(gom()->highlightCount, 0);
    EXPECT_FALSE(gom()->highlightRunning) << "stops when the last of the group has faded";
}
