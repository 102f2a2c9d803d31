// Render settings, drawables, render queues and the display's bookkeeping
// (no GL context needed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/Action.h"
#include "render/DispOpenGL.h"
#include "render/DrawableObject.h"
#include "render/Light.h"
#include "render/RenderMode.h"
#include "render/RenderQueue.h"

namespace {

using Log = std::vector<std::string>;

// Checks the preset values of render modes, the order in which queue groups draw, and the lists of
// drawables, actions and lights a display keeps. Recorder takes the place of a real drawable: a
// draw call appends its name to a Log owned by the test, so the order of the strings is the order
// of drawing. Its depth is fixed by the constructor, which lets the sorting tests run without a
// camera. Drawables sit on the stack and are held by address, so the order of scopes is part of
// what the lifetime tests check.
struct Recorder : DrawableObject {
    Recorder(Log* l, std::string n, double depth = 0.0) : log(l), name(std::move(n)), depth_(depth) {}
    double viewDepth() const override { return depth_; }
    void draw() override { log->push_back(name); }
    // Writes both bounds in the order received, so a slice from 30 down to 10 is logged as
    // S[30,10].
    void drawDepthRange(double nearDepth, double farDepth) override {
        log->push_back(name + "[" + label(nearDepth) + "," + label(farDepth) + "]");
    }
    // 1e35 and -1e35 are the open ends of the first and last slice. Depth grows away from the eye,
    // so the end labelled "near" lies beyond the farthest sorted drawable. Other depths are cut to
    // whole numbers, 30.0 giving "30".
    static std::string label(double d) {
        if (d == 1e35) return "near";
        if (d == -1e35) return "far";
        return std::to_string(static_cast<int>(d));
    }
    Log* log;
    std::string name;
    double depth_;
};

// Counts the two calls separately, so a save without its restore shows up as unequal totals.
struct CountingObserver : StateManagement {
    int saves = 0, restores = 0;
    void saveState() override { ++saves; }
    void restoreState() override { ++restores; }
};

// ---------------------------------------------------------------- settings

TEST(RenderMode, PresetsSetTheirRowAndKeepOthersUntouched) {
    struct Row {
        int code;
        bool smooth, textured;
        int option, faceMode, colourMode;
    };
    // The columns follow the fields of Row. Code 3 is the only one here with option 0, and only
    // 12, 21 and 23 are textured.
    const Row rows[] = {{0, false, false, 1, 1, 0},  {1, false, false, 1, 1, 4},  {2, false, false, 1, 1, 3},
                        {3, false, false, 0, 1, 2},  {10, false, false, 1, 2, 1}, {11, true, false, 1, 2, 1},
                        {12, true, true, 1, 2, 1},   {13, true, false, 1, 2, 3},  {20, true, false, 1, 2, 4},
                        {21, true, true, 1, 2, 4},   {22, true, false, 1, 2, 5},  {23, true, true, 1, 2, 5},
                        {100, false, false, 1, 2, 0}};
    for (const Row& r : rows) {
        RenderMode m(r.code);
        SCOPED_TRACE(r.code);
        EXPECT_TRUE(m.active);
        EXPECT_EQ(m.code, r.code);
        EXPECT_EQ(m.smooth, r.smooth);
        EXPECT_EQ(m.textured, r.textured);
        EXPECT_EQ(m.option, r.option);
        EXPECT_EQ(m.faceMode, r.faceMode);
        EXPECT_EQ(m.colourMode, r.colourMode);
    }
    // Preset -1 switches the mode off and stores the code, but the flags set by 12 stay as they
    // were.
    RenderMode m(12);
    m.setPreset(-1);
    EXPECT_FALSE(m.active);
    EXPECT_EQ(m.code, -1);
    EXPECT_TRUE(m.smooth);
    EXPECT_TRUE(m.textured);
    // Code 15 has no row of its own: the code is stored, while face mode 1, colour mode 4 and the
    // active flag remain from preset 1.
    RenderMode n(1);
    n.setPreset(15);
    EXPECT_EQ(n.code, 15);
    EXPECT_EQ(n.faceMode, 1);
    EXPECT_EQ(n.colourMode, 4);
    EXPECT_TRUE(n.active);
}

TEST(RenderMode, LightingRule) {
    // lit: material (1), lit vertex colours (5), second colour on filled faces
    const std::pair<int, bool> cases[] = {{0, false}, {1, false}, {2, false},  {3, false}, {10, true},
                                          {12, true}, {13, true}, {20, false}, {22, true}, {100, false}};
    // Codes 2 and 13 both have colour mode 3, yet only 13 is lit, because its face mode is 2 and
    // that of code 2 is 1. Codes 20 and 22 differ by colour mode, 4 being unlit and 5 lit.
    for (auto [code, lit] : cases) EXPECT_EQ(RenderMode(code).lightingOn(), lit) << code;
}

// --------------------------------------------------------------- drawables

TEST(DrawableObject, DepthHitTestAndCopies) {
    Log log;
    // Keeps the inherited viewDepth, unlike Recorder, so the depth computed by the base class is
    // what gets tested.
    struct Plain : DrawableObject {
        void draw() override {}
    } d;
    EXPECT_EQ(d.viewDepth(), 0.0);
    EXPECT_FALSE(d.isHit(0.0, 0.0, 10.0));  // empty box
    d.boundingBox = BBox3D(P3D(0, 0, -1), P3D(10, 5, 1));
    // The box edge counts as a hit, widened by a tolerance: one millionth past x = 10 still hits,
    // two millionths miss.
    EXPECT_TRUE(d.isHit(10.0 + 1e-6, 5.0, 0.0));
    EXPECT_FALSE(d.isHit(10.0 + 2e-6, 5.0, 0.0));

    DispOpenGL display;
    display.camera = Camera(P3D(0, 0, 100), P3D(0, 0, 0), V3D(0, 1, 0), 30, 30, 100, 100);
    display.addDrawable(&d, 7);
    EXPECT_NEAR(d.viewDepth(), 101.0, 1e-9);  // minimum corner z = -1, 101 below the eye
    EXPECT_EQ(d.queueIndex, 0);

    Plain copy;
    // Assignment through the base copies the index and the display pointer but does not register
    // the copy: group 7 still holds one drawable.
    static_cast<DrawableObject&>(copy) = d;
    EXPECT_EQ(copy.queueIndex, 0);
    EXPECT_EQ(copy.dispManager, &display);
    EXPECT_EQ(display.queueGroup(7)->drawables().size(), 1u);
    display.removeDrawable(&d);
}

TEST(DrawableObject, DestroyingAQueuedDrawableLeavesNoReference) {
    DispOpenGL display;
    Log log;
    {
        Recorder r(&log, "r");
        r.initEachDisplay = true;
        display.addDrawable(&r, 1);
        display.addDrawable(&r, 2);  // a second key holds it too
        // The list gets one entry per add, so a drawable under two keys stands in it twice and
        // both entries have to go when it is destroyed.
        EXPECT_EQ(display.initEachDisplayList.size(), 2u);
    }
    // r has been destroyed here. An entry left in a group or in this list would be a dangling
    // pointer at the next display.
    EXPECT_TRUE(display.initEachDisplayList.empty());
    EXPECT_TRUE(display.queueGroup(1)->drawables().empty());
    EXPECT_TRUE(display.queueGroup(2)->drawables().empty());
    EXPECT_TRUE(display.collectDrawables().empty());
}

TEST(DispManager, DrawablesOutlivingTheirDisplayForgetIt) {
    Log log;
    Recorder r(&log, "r");
    {
        DispOpenGL display;
        display.addDrawable(&r, 1);
        EXPECT_EQ(r.dispManager, &display);
    }
    // The display went first and cleared the pointer in r, so r can be added to another display
    // below.
    EXPECT_EQ(r.dispManager, nullptr);
    {
        // A copy names its original's display, which may go first.
        Recorder copy(&log, "copy");
        {
            DispOpenGL shortLived;
            shortLived.addDrawable(&r, 1);
            // The copy now names shortLived without being in any of its groups. The display ends
            // with the inner scope and the copy only after it, so the copy is destroyed when the
            // display it named no longer exists.
            static_cast<DrawableObject&>(copy) = r;
            EXPECT_EQ(copy.dispManager, &shortLived);
        }
    }
    DispOpenGL other;
    other.addDrawable(&r, 1);
    other.removeDrawable(&r);
    EXPECT_EQ(r.dispManager, nullptr);
    EXPECT_EQ(r.queueIndex, -1);
}

// ------------------------------------------------------------------ queues

TEST(RenderQueue, AddTwiceAndRemoveAbsent) {
    Log log;
    RenderQueueGroup group;
    Recorder a(&log, "a"), b(&log, "b");
    EXPECT_TRUE(group.add(&a));
    EXPECT_FALSE(group.add(&a));
    EXPECT_EQ(group.drawables().size(), 1u);
    // 42 is a marker: removing a drawable the group does not hold returns null and must leave its
    // index alone, since the index may belong to another group.
    b.queueIndex = 42;
    EXPECT_EQ(group.remove(&b), nullptr);
    EXPECT_EQ(group.remove(nullptr), nullptr);
    EXPECT_EQ(b.queueIndex, 42);
    EXPECT_EQ(group.remove(&a), &a);
    EXPECT_EQ(a.queueIndex, -1);
}

TEST(RenderQueue, DepthSortedDrawBackToFrontAfterTheUnsorted) {
    Log log;
    CountingObserver observer;
    RenderQueueGroup group(&observer);
    Recorder d5(&log, "5", 5), d20(&log, "20", 20), d10(&log, "10", 10), plain(&log, "plain");
    Recorder e1(&log, "e1", 7), e2(&log, "e2", 7);
    for (Recorder* r : {&d5, &d20, &d10, &e1, &e2}) r->depthSorted = true;
    for (Recorder* r : {&d5, &d20, &d10, &plain, &e1, &e2}) group.add(r);
    group.render();
    // "plain" comes first although it was added fourth. The rest follow by falling depth, 20, 10,
    // 7, 7, 5, and of the two at depth 7 the one added later is drawn first.
    EXPECT_EQ(log, (Log{"plain", "20", "10", "e2", "e1", "5"}));
    // One save and one restore for each of the six drawables.
    EXPECT_EQ(observer.saves, 6);
    EXPECT_EQ(observer.restores, 6);
}

TEST(RenderQueue, DepthRangeDrawablesAreSlicedBetweenTheSortedOnes) {
    Log log;
    RenderQueueGroup group;
    Recorder surface(&log, "S"), hidden(&log, "H"), near10(&log, "10", 10), far30(&log, "30", 30);
    // A non-zero depthRangeKind moves a drawable to a list of its own, which is why drawables()
    // counts only two of the four added below.
    surface.depthRangeKind = hidden.depthRangeKind = 1;
    hidden.visible = false;
    near10.depthSorted = far30.depthSorted = true;
    for (Recorder* r : {&surface, &hidden, &near10, &far30}) group.add(r);
    EXPECT_EQ(group.drawables().size(), 2u);
    group.render();
    // Two sorted drawables cut the surface into three slices, drawn from the back: beyond 30,
    // between 30 and 10, and before 10. The hidden surface leaves no entry, so the group itself
    // skips invisible ones of this kind.
    EXPECT_EQ(log, (Log{"S[near,30]", "30", "S[30,10]", "10", "S[10,far]"}));

    // Without sorted drawables the surface is drawn whole.
    log.clear();
    RenderQueueGroup alone;
    alone.add(&surface);
    alone.render();
    EXPECT_EQ(log, (Log{"S[near,far]"}));
}

TEST(RenderQueue, CulledAndInvisibleDrawables) {
    Log log;
    Recorder culled(&log, "culled"), invisible(&log, "invisible");
    // mark2 set to 1 marks the box as culled. The plain group honours it and does not call draw,
    // whereas the priority group below draws the same object.
    culled.boundingBox.mark2 = 1;
    invisible.visible = false;  // ordinary drawables skip themselves in draw
    RenderQueueGroup plain;
    plain.add(&culled);
    plain.add(&invisible);
    plain.render();
    EXPECT_EQ(log, (Log{"invisible"}));
    log.clear();
    RenderQueueGroupPrio prio;
    prio.add(&culled);
    prio.render();
    EXPECT_EQ(log, (Log{"culled"}));
}

TEST(RenderQueue, PriorityGroupDrawsByPriority) {
    Log log;
    RenderQueueGroupPrio group;
    Recorder p3(&log, "3"), p1(&log, "1"), p2(&log, "2"), q1(&log, "1b");
    p3.priority = 3;
    p1.priority = 1;
    p2.priority = 2;
    q1.priority = 1;
    for (Recorder* r : {&p3, &p1, &p2, &q1}) group.add(r);
    group.render();
    // Lower priorities are drawn first, and among equals the one added later, hence "1b" before
    // "1".
    EXPECT_EQ(log, (Log{"1b", "1", "2", "3"}));

    for (Recorder* r : {&p3, &p1, &p2, &q1}) r->boundingBox = BBox3D(P3D(0, 0, 0), P3D(1, 1, 1));
    p2.boundingBox = BBox3D(P3D(5, 5, 0), P3D(6, 6, 0));
    q1.visible = false;
    std::vector<DrawableObject*> hits;
    // The point lies in the unit boxes of p3, p1 and q1. q1 is left out because it is invisible,
    // p2 because its box is elsewhere.
    group.collectHits(hits, 0.5, 0.5, 0.0);
    EXPECT_EQ(hits, (std::vector<DrawableObject*>{&p3, &p1}));
}

// ----------------------------------------------------------------- display

struct NullAction : Action {
    // Empty bodies are enough, as the tests only use the address of the action in the display's
    // list.
    void beginPass(int) override {}
    void endPass() override {}
    void begin(DispManager*) override {}
    void end() override {}
};

TEST(DispManager, QueuePriorityConvertsGroupsAndKeepsTheirDrawables) {
    Log log;
    DispOpenGL display;
    Recorder a(&log, "a"), b(&log, "b"), s(&log, "s");
    s.depthRangeKind = 1;
    display.setQueuePriority(5, false);  // no group, plain asked: nothing
    EXPECT_EQ(display.queueGroup(5), nullptr);
    // Unlike the plain request above, asking for priority creates the group even when the key has
    // none yet.
    display.setQueuePriority(6, true);
    ASSERT_NE(display.queueGroup(6), nullptr);
    EXPECT_EQ(display.queueGroup(6)->isPriority(), 1);

    display.addDrawable(&a, 5);
    display.addDrawable(&b, 5);
    display.addDrawable(&s, 5);
    display.setQueuePriority(5, true);
    EXPECT_EQ(display.queueGroup(5)->isPriority(), 1);
    // A priority group keeps the depth-range drawable s among the others, so it counts three.
    // Converting back to a plain group splits them into two and one.
    EXPECT_EQ(display.queueGroup(5)->drawables().size(), 3u);
    display.setQueuePriority(5, false);
    EXPECT_EQ(display.queueGroup(5)->isPriority(), 0);
    EXPECT_EQ(display.queueGroup(5)->drawables().size(), 2u);
    EXPECT_EQ(display.queueGroup(5)->depthRangeDrawables().size(), 1u);

    // Removing a pickable only clears the flag. The drawable stays in its group and can be found
    // again once the flag is set.
    display.removePickable(&a);
    EXPECT_FALSE(a.pickable);
    display.addPickable(&a);
    EXPECT_TRUE(a.pickable);
    a.boundingBox = BBox3D(P3D(0, 0, 0), P3D(2, 2, 0));
    EXPECT_EQ(display.drawablesAt(1, 1, 0), (std::vector<DrawableObject*>{&a}));
    display.removeDrawable(&a);
    display.removeDrawable(&b);
    display.removeDrawable(&s);
}

TEST(DispManager, ActionsAndLights) {
    DispOpenGL display;
    auto* action = new NullAction;
    display.addAction(action);
    // Adding the same action again changes nothing, so a single removal is enough.
    display.addAction(action);
    EXPECT_EQ(display.actions.size(), 1u);
    NullAction stranger;
    EXPECT_FALSE(display.removeAction(&stranger));
    EXPECT_TRUE(display.removeAction(action));
    // After removal the action belongs to the caller, which deletes it here.
    delete action;

    EXPECT_EQ(display.addLight(nullptr), -1);
    const int first = display.addLight(new GLOmniLight);
    const int second = display.addLight(new GLDirectionalLight);
    EXPECT_EQ(second, first + 1);
    auto* spot = new GLSpotLight;
    display.addLight(spot);
    // A spot light is refused as headlight: the pointer stays null and the switch off.
    display.setHeadlight(spot);
    EXPECT_EQ(display.headlight, nullptr);
    EXPECT_FALSE(display.useHeadlight);
    GLOmniLight head;
    display.setHeadlight(&head);
    EXPECT_EQ(display.headlight, &head);
    EXPECT_TRUE(display.useHeadlight);
    // The accepted headlight is also what sunLight returns.
    EXPECT_EQ(display.sunLight(), &head);

    // A scene read again starts without the lights of the last reading; the
    // sun light stays with its owner.
    display.removeLights();
    EXPECT_TRUE(display.lights.empty());
    EXPECT_EQ(display.sunLight(), nullptr);
    EXPECT_FALSE(display.useHeadlight);
    // head lives on the stack. removeLights only forgot it, so it can be set again.
    display.setSunLight(&head);
    EXPECT_EQ(display.sunLight(), &head);
    // head is declared after display and is therefore destroyed first, so headlight is cleared
    // before that.
    display.headlight = nullptr;
}

TEST(Light, DefaultsPerKind) {
    GLSpotLight spot;
    // 180 is the OpenGL default cutoff, meaning light in all directions, so a new spot light has
    // no cone until one is set.
    EXPECT_EQ(spot.spotCutoff(), 180.0f);
    EXPECT_EQ(spot.lightType, Light::Spot);
    EXPECT_EQ(spot.markerColour.b, 1.0f);
    spot.setSpotDirection(1, 2, 3);
    EXPECT_EQ(spot.spotDirection()[3], 1.0f);
    GLDirectionalLight sun;
    sun.setDirection(0.5f, 0.5f, 1.0f);
    // The fourth component is w: 0 makes OpenGL treat the vector as a direction to an infinitely
    // distant light, while the omni light below has 1 for a real position.
    EXPECT_EQ(sun.direction()[3], 0.0f);
    EXPECT_EQ(sun.markerColour.g, 1.0f);
    GLOmniLight omni;
    EXPECT_EQ(omni.markerSize, 1000);
    EXPECT_EQ(omni.position[3], 1.0f);
}

}  // namespace
