// The mesh drawable in a GL context: the presets of the render settings,
// colour-coded elements, picking on the hit triangle, element groups and
// the GL state left behind.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <set>

#include "GLTestSupport.h"
#include "geometry/core/Plane.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh3D.h"
#include "geometry/meshes/MeshElement.h"
#include "geometry/meshes/ProjTexMesh.h"
#include "render/DispOpenGL.h"
#include "render/DisplayTexture.h"
#include "render/Light.h"
#include "render/Material.h"
#include "render/MeshDraw.h"
#include "render/RawImage.h"

namespace {

// The drawable becomes the mesh's only holder.
void give(MeshDraw& drawable, Mesh3D* mesh, bool shared) {
    drawable.setMesh(mesh, nullptr, shared);
    // The release comes after setMesh, when the drawable already holds the mesh; dropping the
    // caller's reference first could free it before the handover. The tests go on reading their
    // raw pointer afterwards, which works only while the drawable keeps the mesh.
    RefCounter_release(mesh);
}

// A smooth bump z = 0.8 exp(-(x^2 + y^2)) sampled on an n x n grid over
// [-1.5, 1.5]^2 with analytic normals, colours from the position and texture
// coordinates over the unit square. Two triangles per grid square.
Mesh3D* bumpMesh(int n = 9) {
    // The flag bits choose the optional arrays: 2 for colours, 4 for normals and 8 for texture
    // coordinates, matching the setters called below. Positions need no bit.
    auto* va = new GrVertexArray(n * n, 2 | 4 | 8);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // Dividing by n - 1 puts the first and last samples exactly on -1.5 and 1.5, so n must
            // be at least 2. With n = 9 the step is 3 / 8 = 0.375.
            const double x = -1.5 + 3.0 * i / (n - 1), y = -1.5 + 3.0 * j / (n - 1);
            const double z = 0.8 * std::exp(-(x * x + y * y));
            const int v = j * n + i;
            va->setP3D(v, P3D(x, y, z));
            // The slope of z in x is -2xz and in y -2yz, so the upward normal (-dz/dx, -dz/dy, 1)
            // becomes (2xz, 2yz, 1) before normalizing.
            V3D normal(2 * x * z, 2 * y * z, 1.0);
            normal.normalize();
            va->setNormal(v, normal);
            va->setColor(v, RGBAColor(float(i) / (n - 1), float(j) / (n - 1), 0.5f));
            va->setTexCoord(v, P2D(double(i) / (n - 1), double(j) / (n - 1)));
        }
    }
    auto* mesh = new Mesh3D();
    mesh->setVertexArray(va);
    for (int j = 0; j + 1 < n; ++j) {
        for (int i = 0; i + 1 < n; ++i) {
            const int a = j * n + i;
            // Both triangles share the diagonal from a to a + n + 1 and run counter-clockwise seen
            // from above. For n = 9, square 0 gives (0, 1, 10) and (0, 10, 9).
            mesh->elements.append(new MeshEl3(a, a + 1, a + n + 1));
            mesh->elements.append(new MeshEl3(a, a + n + 1, a + n));
        }
    }
    return mesh;
}

// Four quads along x from -2 to 2, y from -1 to 1, with heights that tilt
// every triangle differently; elements 2k and 2k + 1 make quad k.
Mesh3D* stripMesh() {
    // Vertices 0 to 4 form the edge at y = -1 and 5 to 9 the one at y = 1. The normals stay at (0,
    // 0, 1) whatever the tilt, so shading says nothing about the slope; the picking test takes its
    // plane from the positions instead.
    const double zLow[5] = {0, 0.5, 0, 0.5, 0}, zHigh[5] = {0.3, 0, 0.6, 0.2, 0.4};
    auto* va = new GrVertexArray(10, 4);
    for (int k = 0; k < 5; ++k) {
        va->setP3D(k, P3D(-2 + k, -1, zLow[k]));
        va->setP3D(5 + k, P3D(-2 + k, 1, zHigh[k]));
        va->setNormal(k, V3D(0, 0, 1));
        va->setNormal(5 + k, V3D(0, 0, 1));
    }
    auto* mesh = new Mesh3D();
    mesh->setVertexArray(va);
    for (int k = 0; k < 4; ++k) {
        // The even element lies below the diagonal of its quad and the odd one above it. Quad 1
        // gives element 2 = (1, 2, 7) and element 3 = (1, 7, 6).
        mesh->elements.append(new MeshEl3(k, k + 1, 5 + k + 1));
        mesh->elements.append(new MeshEl3(k, 5 + k + 1, 5 + k));
    }
    return mesh;
}

class MeshDrawGL : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, but TearDown still runs. The handle is then
        // still 0, which the registry's remove ignores.
        ASSERT_TRUE(target.ok());
        display.setCamera(Camera(P3D(0, -4, 5), P3D(0, 0, 0.2), V3D(0, 0, 1), 30, 30, 64, 64));
        display.setBackgroundColour(0, 0, 0.3f);
        auto* light = new GLDirectionalLight();
        light->setDirection(0.4f, -0.6f, 1.0f);
        light->diffuse = RGBAColor(1, 1, 1, 1);
        display.addLight(light);
        MaterialManager& mm = MaterialManager::instance();
        handle = mm.findOrCreate("MeshDrawGL");
        mm.setAmbient(handle, 0.2f, 0.2f, 0.2f, 1);
        mm.setDiffuse(handle, 0.9f, 0.5f, 0.2f, 1);
        // With specular and emissive at zero, the lit colour comes from the ambient and diffuse
        // terms alone.
        mm.setSpecular(handle, 0, 0, 0, 1);
        mm.setEmissive(handle, 0, 0, 0, 1);
        mesh.setMaterial(materialField(handle));
    }
    // The registry is shared by the whole process, so the name is given back; the next test's
    // findOrCreate then starts from a reset record.
    void TearDown() override { MaterialManager::instance().remove(handle); }

    // Puts the same code into the drawable's default mode, its current mode and the display's pass
    // mode, so the picture does not depend on which of them takes precedence.
    QImage render(int code) {
        RenderMode mode(code);
        mesh.defaultRenderMode = mode;
        mesh.setRenderMode(mode);
        display.passRenderMode = mode;
        display.display();
        return target.image();
    }

    // Declared first, the target is built before the display and the mesh and destroyed after
    // both, so it is still there while they clean up.
    test::GLTarget target{64, 64};
    DispOpenGL display;
    MeshDraw mesh;
    std::uint32_t handle = 0;
};

TEST_F(MeshDrawGL, PresetsMatchTheirReferencePictures) {
    Mesh3D* m = bumpMesh();
    give(mesh, m, false);
    display.addDrawableToDefaultQueue(&mesh);
    for (int code : {0, 1, 10, 11, 13, 20, 22}) {
        SCOPED_TRACE(code);
        const QImage image = render(code);
        EXPECT_TRUE(test::matchesReference(image, "mesh_code" + std::to_string(code) + ".png", 12));
    }
    // Colour mode 2 draws nothing.
    const QImage nothing = render(3);
    // The background blue of 0.3 is stored as 76 (0.3 * 255 = 76.5). Finding it at the centre,
    // where the bump would be, shows that no fragment was written.
    EXPECT_EQ(nothing.pixel(32, 32), qRgb(0, 0, 76));
}

TEST_F(MeshDrawGL, OutlinePassDrawsTheEdgesInTheSecondColour) {
    // Preset 13: the fill, then every edge raised along the normals in the
    // second colour (yellow by default).
    Mesh3D* m = stripMesh();
    give(mesh, m, false);
    EXPECT_DOUBLE_EQ(mesh.outlineOffsetFactor, 0.001);
    display.addDrawableToDefaultQueue(&mesh);
    const QImage image = render(13);
    int yellow = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) > 200 &&
                qBlue(image.pixel(x, y)) < 80)
                ++yellow;
    // A fill in the material's diffuse colour has a green of about 0.5 * 255 = 128 and the
    // background has no red, so neither passes the yellow test.
    EXPECT_GT(yellow, 40);  // the outline's edges show
}

TEST_F(MeshDrawGL, ColourCodedPickingGivesTheElementIndexAsColour) {
    auto* va = new GrVertexArray(4, 0);
    va->setP3D(0, P3D(0, 0, 0));
    va->setP3D(1, P3D(-3, -3, 0));
    va->setP3D(2, P3D(3, -3, 0));
    va->setP3D(3, P3D(0, 3, 0));
    auto* m = new Mesh3D();
    m->setVertexArray(va);
    // These elements cover no pixels but use up indices 0 to 69999, which pushes the visible
    // triangle past 65535 so that the third colour byte is needed as well.
    for (int i = 0; i < 70000; ++i) m->elements.append(new MeshEl3(0, 0, 0));  // degenerate
    m->elements.append(new MeshEl3(1, 2, 3));
    give(mesh, m, false);
    display.addDrawableToDefaultQueue(&mesh);
    const QImage image = render(100);
    // Index 70000 is 1 * 65536 + 17 * 256 + 112, stored as red, green and blue. The exact
    // comparison also requires that lighting and blending leave the colour alone.
    EXPECT_EQ(image.pixel(32, 32), qRgb(1, 17, 112));
}

TEST_F(MeshDrawGL, Code15AndNoMaterialChangeNoGLState) {
    Mesh3D* m = bumpMesh(3);
    give(mesh, m, false);
    // The test calls draw directly instead of queueing the mesh, so it hands over the display
    // itself.
    mesh.setDispManager(&display);
    auto snapshot = [] {
        GLint values[8];
        // GL_POLYGON_MODE returns two values, front and back, so the next query writes to index 2.
        glGetIntegerv(GL_POLYGON_MODE, values);
        glGetIntegerv(GL_SHADE_MODEL, values + 2);
        glGetIntegerv(GL_FRONT_FACE, values + 3);
        // Five enable flags share one integer, one bit apiece; a difference in any of them changes
        // the sum.
        values[4] = glIsEnabled(GL_TEXTURE_2D) | (glIsEnabled(GL_BLEND) << 1) |
                    (glIsEnabled(GL_LIGHTING) << 2) | (glIsEnabled(GL_POLYGON_OFFSET_FILL) << 3) |
                    (glIsEnabled(GL_COLOR_MATERIAL) << 4);
        GLfloat colour[4];
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, colour);
        values[5] = static_cast<GLint>(colour[0] * 1000);
        glGetIntegerv(GL_VERTEX_ARRAY, values + 6);
        glGetIntegerv(GL_NORMAL_ARRAY, values + 7);
        return std::vector<GLint>(values, values + 8);
    };
    // Clockwise winding and flat shading differ from GL's defaults, so a draw that merely reset
    // the state to the defaults would also be noticed.
    glFrontFace(GL_CW);
    glShadeModel(GL_FLAT);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const std::vector<GLint> before = snapshot();
    mesh.renderMode = RenderMode(15);
    mesh.draw();
    EXPECT_EQ(snapshot(), before);
    mesh.renderMode = RenderMode(11);
    mesh.setMaterial(nullptr);
    mesh.draw();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(target.image().pixel(32, 32), qRgb(0, 0, 0));
    glFrontFace(GL_CCW);
}

TEST_F(MeshDrawGL, PickPutsTheHitPointOnThePlaneOfTheHitElement) {
    display.setCamera(Camera(P3D(0, 0, 10), P3D(0, 0, 0), V3D(0, 1, 0), 30, 30, 64, 64));
    Mesh3D* m = stripMesh();
    give(mesh, m, false);
    mesh.renderMode = mesh.defaultRenderMode = RenderMode(10);
    mesh.pickable = true;
    display.addDrawableToDefaultQueue(&mesh);
    display.addPickable(&mesh);
    // World (-0.75, 0.5) lies in element 3 (the upper triangle of quad 1);
    // 1 unit is 32 / (10 tan 30) = 5.5 pixels.
    ASSERT_EQ(display.pick(28, 29), &mesh);
    EXPECT_EQ(mesh.pickedElement, 3);
    ASSERT_TRUE(mesh.hasHitPoint);
    const GrVertexArray* va = m->getVertexArray();
    // Vertices 1, 7 and 6 are the corners of element 3 as stripMesh builds it.
    const Plane plane(va->getP3D(1), va->getP3D(7), va->getP3D(6));
    P3D foot;
    EXPECT_NEAR(plane.project(mesh.hitPoint, foot), 0.0, 1e-9);
    // One pixel is about 0.18 units wide here, so 0.3 allows for an error of between one and two
    // pixels.
    EXPECT_NEAR(mesh.hitPoint.x, -0.75, 0.3);
    EXPECT_NEAR(mesh.hitPoint.y, 0.5, 0.3);
    // Any point goes onto that plane.
    mesh.setHitPoint(5, 5, 5);
    // The point (5, 5, 5) is outside the strip, which ends at x = 2: the whole plane of the picked
    // element counts, not just its triangle.
    EXPECT_NEAR(plane.project(mesh.hitPoint, foot), 0.0, 1e-9);
}

TEST_F(MeshDrawGL, ElementGroupSelectsItsElementsHiddenOrNot) {
    display.setCamera(Camera(P3D(0, 0, 10), P3D(0, 0, 0), V3D(0, 1, 0), 30, 30, 64, 64));
    Mesh3D* m = stripMesh();
    const int groups[8] = {5, 5, 0, 5, 2, 0, 5, 1};
    const bool hidden[8] = {false, true, false, false, true, false, false, false};
    for (int i = 0; i < 8; ++i) {
        MeshDraw::setElementGroup(m->element(i), groups[i]);
        MeshDraw::setElementHidden(m->element(i), hidden[i]);
    }
    give(mesh, m, false);
    display.addDrawableToDefaultQueue(&mesh);
    auto drawnElements = [&] {
        const QImage image = render(100);
        std::set<int> found;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const QRgb p = image.pixel(x, y);
                // Element indices run only to 7 here, so a blue of 76 cannot belong to an element.
                if (qBlue(p) == 76 && qRed(p) == 0) continue;  // background
                found.insert((qRed(p) << 16) | (qGreen(p) << 8) | qBlue(p));
            }
        }
        return found;
    };
    // Without a filter the hidden elements 1 and 4 are left out, whatever their group.
    EXPECT_EQ(drawnElements(), (std::set<int>{0, 2, 3, 5, 6, 7}));
    mesh.elementGroupFilter = 5;
    // The filter replaces the hidden test: element 1 is hidden but belongs to group 5 and appears,
    // while the visible elements 2, 5 and 7 drop out.
    EXPECT_EQ(drawnElements(), (std::set<int>{0, 1, 3, 6}));
}

// ---------------------------------------------------------------- projected pictures

// A GL texture made from the display's upload; binds for drawing.
struct GLPicture : DisplayTexture {
    explicit GLPicture(const TextureUpload& upload) : name(upload.name) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Rows are read tightly packed. Two pixels of three channels take 6 bytes, which the
        // default alignment of 4 would stretch to 8.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, upload.width, upload.height, 0, upload.pixelFormat,
                     GL_UNSIGNED_BYTE, upload.pixels.data());
        // GL's default minifying filter expects mipmaps; with only level 0 uploaded the texture
        // would be incomplete and would not be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    ~GLPicture() override { glDeleteTextures(1, &texture); }
    const char* textureName() const override { return name.c_str(); }
    void addReference() override {}
    void setMinFilter(unsigned int) override {}
    bool bind(int) override {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        return true;
    }
    // The mode is only remembered here and reaches GL at the next bind, because texture parameters
    // apply to whichever texture is bound.
    void setWrapMode(unsigned int mode) override { wrap = static_cast<GLint>(mode); }
    std::string name;
    GLuint texture = 0;
    GLint wrap = GL_REPEAT;
};

// Solid 2 x 2 pictures named by their colour.
std::unique_ptr<RawImage> solidPicture(const char* name) {
    auto image = std::make_unique<RawImage>();
    image->channels = 3;
    image->width = image->height = 2;
    // A name containing "rot" gives red and any other name blue, so no picture files are needed on
    // disk.
    const bool red = std::string(name).find("rot") != std::string::npos;
    const unsigned char r = red ? 255 : 0, b = red ? 0 : 255;
    for (int i = 0; i < 4; ++i) image->pixels.insert(image->pixels.end(), {r, 0, b});
    return image;
}

TEST_F(MeshDrawGL, ProjTexMeshBlendsItsPicturesAndCode100TakesTheElementPath) {
    setPictureFileReader(&solidPicture);
    DisplayTextureFactory factory;
    factory.uploadImage = [](const TextureUpload& upload) -> DisplayTexture* {
        return new GLPicture(upload);
    };
    setDisplayTextureFactory(factory);

    auto* m = new ProjTexMesh();
    auto* va = new GrVertexArray(4, 4 | 8);
    const P3D corners[4] = {P3D(-2, -2, 0), P3D(2, -2, 0), P3D(2, 2, 0), P3D(-2, 2, 0)};
    for (int i = 0; i < 4; ++i) {
        va->setP3D(i, corners[i]);
        va->setNormal(i, V3D(0, 0, 1));
    }
    m->setVertexArray(va);
    m->elements.append(new MeshEl3(0, 1, 2));
    m->elements.append(new MeshEl3(0, 2, 3));
    ASSERT_EQ(m->createTexCoordList(4), 1);
    for (int v = 0; v < 4; ++v) {
        for (int picture : {1, 0}) {  // stored out of order: drawing sorts them
            TexCoordRecord r;
            r.picNo = picture;
            // Vertices 0 to 3 get (0, 0), (1, 0), (1, 1) and (0, 1), the same for both pictures.
            // As the pictures are solid, only the blend weights decide the colour.
            r.coord[0] = v == 1 || v == 2 ? 1.0f : 0.0f;
            r.coord[1] = v >= 2 ? 1.0f : 0.0f;
            r.coord[2] = 1.0f;
            m->addTexCoordToVertex(v, r);
        }
    }
    mesh.setPictureNames({"rot.png", "blau.png"});
    mesh.setMesh(m, nullptr, false);
    RefCounter_release(m);
    display.setCamera(Camera(P3D(0, 0, 10), P3D(0, 0, 0), V3D(0, 1, 0), 30, 30, 64, 64));
    display.addDrawableToDefaultQueue(&mesh);

    // Red first with alpha 1, then blue with 1/2.
    QImage image = render(12);
    // The textures are counted after the first render, which has to have loaded both pictures
    // through the reader and the factory.
    ASSERT_EQ(mesh.pictureTextures().size(), 2u);
    const QRgb blended = image.pixel(32, 32);
    // Red at full weight is 255; blue at 1/2 then leaves 127.5 of red and adds 127.5 of blue, an
    // equal share for both pictures.
    EXPECT_NEAR(qRed(blended), 128, 3);
    EXPECT_EQ(qGreen(blended), 0);
    EXPECT_NEAR(qBlue(blended), 128, 3);

    // Colour-coded elements, no picture: element 0 below the diagonal,
    // element 1 above it.
    image = render(100);
    // Element 0 is coded as black, which still differs from the background's blue of 76.
    EXPECT_EQ(image.pixel(36, 40), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(28, 24), qRgb(0, 0, 1));

    display.removeDrawable(&mesh);
    // The reader and the factory are set through free functions and outlast the fixture, so they
    // are cleared for the tests that follow.
    setPictureFileReader(nullptr);
    setDisplayTextureFactory({});
}

}  // namespace
