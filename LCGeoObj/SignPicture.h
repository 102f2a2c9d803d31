#pragma once
// The pictures of picture signs, shared by the 2D and the 3D signs: where a
// sign's picture name points to (the program's default picture ".\default.jpg"
// and other relative names lie in the installation folder), the size limit of
// sign textures, and loading a picture as a texture through the file and
// texture managers.
//
// A sign keeps the picture name it was given or read; when that picture cannot
// be shown, only the drawing falls back to the default picture, so that saving
// the sign keeps the user's name.

#include <string>

// The program's default sign picture, as signs store it.
inline constexpr char kDefaultSignPicture[] = ".\\default.jpg";

// Largest width and height of a sign texture: a value of the product
// configuration that the start-up copies here; 64 until then.
int signTextureSize();
void setSignTextureSize(int pixels);

// The file a picture name refers to: "\" read as "/", a relative name taken
// below the installation folder of the current product (the program's folder
// without one), letter case looked up as the file system has it.
std::string signPicturePath(const std::string& name);

// What a sign holds of its picture: the texture and the image file (both
// locked while held), the picture's pixel size and aspect (height / width,
// 1 without picture), and whether the default picture stands in.
struct SignPicture {
    unsigned textureHandle = 0;
    unsigned fileHandle = 0;
    int width = 0;
    int height = 0;
    double aspect = 1.0;
    bool showsDefault = false;
};

// Releases the picture's texture and file (unlocked, then released or closed
// once no lock remains) and opens the picture of `name`: an RGBA texture when
// the file has an alpha channel, else RGB, at most signTextureSize() on each
// side, shared by every sign with the same name and key suffix ("_2D", "_3D").
// When no texture results, the default picture is tried once. False when
// neither gave a texture; the sign then has none. GUI thread only; needs no
// GL context (the texture is uploaded at its first bind).
bool loadSignPicture(SignPicture& picture, const std::string& name, const std::string& keySuffix);
void releaseSignPicture(SignPicture& picture);
// Binds the picture's texture at level 0; false without one.
bool bindSignPicture(const SignPicture& picture);
