#pragma once
// Helpers of the gadget tests: a texture manager that makes real GL textures
// of picture files (scaled to the requested size, first row at t = 0, as the
// texture manager stores them) and records what is asked of it, and mouse
// events in a view's pixels.

#include <GL/gl.h>

#include <QImage>
#include <QMouseEvent>
#include <QString>

#include <map>
#include <string>
#include <vector>

#include "render/TextureAccess.h"
#include "render/gadgets/TextureLocking.h"

namespace test {

class FileTextureAccess : public TextureAccess {
public:
    ~FileTextureAccess() override {
        for (auto& [handle, name] : glNames)
            if (name) glDeleteTextures(1, &name);
    }
    unsigned int createTexture(const TextureDesc& desc) override {
        requests.push_back(desc);
        QImage image(QString::fromStdString(desc.fileName));
        if (image.isNull()) return 0;
        if (desc.targetWidth > 0 && desc.targetHeight > 0)
            image = image.scaled(desc.targetWidth, desc.targetHeight, Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
        image = image.convertToFormat(QImage::Format_RGBA8888);
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.constBits());
        glBindTexture(GL_TEXTURE_2D, 0);
        const unsigned int handle = nextHandle++;
        glNames[handle] = name;
        return handle;
    }
    bool bindTexture(unsigned int handle, int) override {
        bound.push_back(handle);
        auto it = glNames.find(handle);
        if (it == glNames.end()) return false;
        glBindTexture(GL_TEXTURE_2D, it->second);
        return true;
    }
    bool updateArea(unsigned int, int, int, int) override { return false; }
    void unloadUnused(int) override {}
    bool isMpfTexture(unsigned int) override { return false; }
    bool isEcwTexture(unsigned int) override { return false; }
    int getImageWidth(unsigned int) override { return 0; }
    int getImageHeight(unsigned int) override { return 0; }
    int textureWidth(unsigned int) override { return 0; }
    int textureHeight(unsigned int) override { return 0; }
    TexAreaMapping getActiveArea(unsigned int) override { return TexAreaMapping(); }
    void lockTile(unsigned int, int, int) override {}
    void unlockTile(unsigned int, int, int) override {}
    void requestTile(unsigned int, int, int, int) override {}
    bool keepsTiles(unsigned int) override { return false; }
    int coarsestLevel(unsigned int) override { return 0; }
    void deleteTextureObjects(int) override {}

    unsigned int nextHandle = 1;
    std::map<unsigned int, GLuint> glNames;
    std::vector<TextureDesc> requests;
    std::vector<unsigned int> bound;
};

// Records the texture locks and releases for the scope.
class LockRecorder {
public:
    LockRecorder() {
        TextureLocking locking;
        locking.lock = [this](unsigned int h) { ++locks[h]; };
        locking.unlock = [this](unsigned int h) { return unsigned(--locks[h]); };
        locking.release = [this](unsigned int h) { released.push_back(h); };
        setTextureLocking(std::move(locking));
    }
    ~LockRecorder() { setTextureLocking(TextureLocking()); }
    std::map<unsigned int, int> locks;
    std::vector<unsigned int> released;
};

// A mouse event at a view's pixel (x, y from the top), global = local.
inline QMouseEvent mouseAt(QEvent::Type type, double x, double y, Qt::MouseButton button,
                           Qt::MouseButtons buttons) {
    return QMouseEvent(type, QPointF(x, y), QPointF(x, y), button, buttons, Qt::NoModifier);
}

}  // namespace test
