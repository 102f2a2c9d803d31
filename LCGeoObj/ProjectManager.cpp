/*
 * Reads and writes whole projects as XML and keeps the facts about the open one. Opening runs in
 * two stages: readProjectFile parses the file without touching the project's content, then
 * readContent takes over version and header and passes the Content element to GeoObjectManager.
 * Saving goes from saveProject through saveProjectAs and save to writeProject, which puts the
 * header before the objects. The version number ties both directions together, since it decides
 * the list style and has to be applied to the root before the objects are read or written. Unsaved
 * changes are tracked in two places, here and in GeoObjectManager, and either one makes the
 * project modified.
 */
#include "LCGeoObj/ProjectManager.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ViewHooks.h"
#include "UtilsLib/XML_File.h"
#include "app/Product.h"
#include "app/Prompt.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

QString trProject(const char* text) { return QCoreApplication::translate("ProjectManager", text); }

// Above this version every list of the file is indexed.
constexpr double kIndexedFrom = 1.9;

}  // namespace

ProjectManager* ProjectManager::instance() {
    static ProjectManager* manager = new ProjectManager();
    return manager;
}

void ProjectManager::setTitleFrom(const QString& text) {
    // A path such as "maps/Tour.vxt" gives " - [Tour.vxt]". A text ending in a slash has no file
    // name part and is shown whole.
    const QString name = QFileInfo(text).fileName();
    titleSuffix_ = QStringLiteral(" - [") + (name.isEmpty() ? text : name) + QStringLiteral("]");
}

// Only the project's own fields are reset; the objects and their modified flag stay as the caller
// left them.
void ProjectManager::newProject(const QString& projectName) {
    fileName_ = trProject("Neu.vxt");
    setTitleFrom(fileName_);
    description_.clear();
    projectName_ = projectName;
    formatVersion_ = 2.0;
    modified_ = false;
}

bool ProjectManager::openProject(const QString& file) {
    // Only a null name is refused here; an empty but non-null one goes on to the file reader.
    if (file.isNull()) return false;
    XML_File root;
    return readProjectFile(file, root) && openProject(file, root);
}

bool ProjectManager::openProject(const QString& file, XML_File& root) {
    if (file.isNull()) return false;
    GeoObjectManager* objects = GeoObjectManager::instance();
    // These copies must be taken before readContent, which overwrites version, name and
    // description and may add objects before it fails.
    const QList<LCGeoObject*> before = objects->objects();
    const bool wasModified = objects->isModified();
    const double version = formatVersion_;
    const QString name = projectName_, description = description_;
    if (!readContent(root, false)) {
        objects->dropObjectsAddedSince(before, wasModified);
        formatVersion_ = version;
        projectName_ = name;
        description_ = description;
        return false;
    }
    fileName_ = file;
    setTitleFrom(file);
    // isModified looks at both flags, so both are cleared for a freshly opened project.
    objects->clearModified();
    modified_ = false;
    return true;
}

bool ProjectManager::addProject(const QString& file) {
    if (file.isNull()) return false;
    XML_File root;
    if (!readProjectFile(file, root)) return false;
    GeoObjectManager* objects = GeoObjectManager::instance();
    const QList<LCGeoObject*> before = objects->objects();
    const bool wasModified = objects->isModified();
    // When adding, readContent leaves version, name and description alone, so only the objects
    // need rolling back.
    if (!readContent(root, true)) {
        objects->dropObjectsAddedSince(before, wasModified);
        return false;
    }
    // Set even when the file had no Content and so added no object.
    modified_ = true;
    return true;
}

bool ProjectManager::readProjectFile(const QString& file, XML_File& root) {
    lastError_.clear();
    if (root.openForLoad(file, QLatin1String(kProjectFileFormat))) return true;
    lastError_ = root.takeErrorText();
    return false;
}

bool ProjectManager::readProject(const QString& file, bool adding) {
    XML_File root;
    return readProjectFile(file, root) && readContent(root, adding);
}

bool ProjectManager::readContent(XML_File& root, bool adding) {
    // -1 stands for a file without a version. It lies below the threshold, so such a file is read
    // with the older list names.
    double version = -1.0;
    XML_File info = root.getElement(QStringLiteral("Info"), true);
    if (info.isValid()) {
        XML_File product = info.getElement(QStringLiteral("ProductVersion"), true);
        if (product.isValid()) {
            product.setDirectValues(true);
            version = product.readDouble(QStringLiteral("FileFormatVersion"), -1.0);
        }
    }
    // Has to come before the Content element is fetched and loaded. Version 2.0 switches to
    // indexed lists; 1.9 itself does not, as the comparison is strict.
    if (version > kIndexedFrom) root.setIndexedLists(true);
    // A file being added uses its own version for its lists only. Adding a 1.5 file to a 2.0
    // project leaves the project at 2.0.
    if (!adding) {
        formatVersion_ = version;
        XML_File header = root.getElement(QStringLiteral("Header"), true);
        header.setDirectValues(true);
        projectName_ =
            header.isValid() ? header.readString(QStringLiteral("Projectname"), QString()) : QString();
        description_ =
            header.isValid() ? header.readText(QStringLiteral("description"), QString()) : QString();
    }
    // A missing Content element counts as success, because writeProject leaves it out when there
    // are no objects.
    bool result = true;
    XML_File content = root.getElement(QStringLiteral("Content"), true);
    if (content.isValid()) result = GeoObjectManager::instance()->load(content);
    root.close();
    return result;
}

bool ProjectManager::writeHeader(XML_File& root, double version, int objectCount) {
    const Product* product = Product::current();
    // Tested before anything is added, since the product supplies the version text.
    if (!product) return false;
    XML_File info = root.addElement(QStringLiteral("Info"));
    XML_File productVersion = info.addElement(QStringLiteral("ProductVersion"));
    productVersion.writeString(QStringLiteral("Version"), product->getVersionText());
    // The number readContent reads back to choose the list style, so it must agree with the style
    // set on the root.
    productVersion.writeDouble(QStringLiteral("FileFormatVersion"), version);
    info.writeString(QStringLiteral("Language"), QStringLiteral("German"));
    XML_File header = root.addElement(QStringLiteral("Header"));
    header.writeString(QStringLiteral("Projectname"), projectName_);
    header.writeInt(QStringLiteral("countOfObjects"), objectCount);
    header.writeCData(QStringLiteral("description"), description_);
    return true;
}

bool ProjectManager::writeProject(XML_File& root, double version) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    const int count = gom->objectCount();
    if (!writeHeader(root, version, count)) return false;
    if (count > 0) {
        XML_File content = root.addElement(QStringLiteral("Content"));
        gom->save(content);
    }
    return true;
}

bool ProjectManager::writeObjectsProject(XML_File& root, double version, const QList<LCGeoObject*>& objects) {
    if (!writeHeader(root, version, static_cast<int>(objects.size()))) return false;
    if (!objects.isEmpty()) {
        XML_File content = root.addElement(QStringLiteral("Content"));
        GeoObjectManager::instance()->saveObjects(content, objects);
    }
    return true;
}

bool ProjectManager::save(const QString& file) {
    const bool replacing = QFileInfo::exists(file);
    // An existing "Tour.vxt" is first written as "Tour.vxt_temp", which keeps the old file intact
    // while writing can still fail.
    const QString target = replacing ? file + QStringLiteral("_temp") : file;
    XML_File root;
    if (!root.openForSave(target, QLatin1String(kProjectFileFormat))) return false;
    // Style and written version both come from formatVersion_; taking them from different sources
    // would give a file whose lists are looked up under the wrong names.
    if (formatVersion_ > kIndexedFrom) root.setIndexedLists(true);
    // Without a product nothing is written (the root is dropped unclosed).
    if (!writeProject(root, formatVersion_)) return false;
    const bool written = root.close();
    if (!replacing) return written;
    if (!written) {
        QFile::remove(target);
        return false;
    }
    // The new file takes the old one's place in one step: at every moment
    // the project exists complete under its name. When that fails, the new
    // text stays in the "_temp" file.
    return std::rename(QFile::encodeName(target).constData(), QFile::encodeName(file).constData()) == 0;
}

bool ProjectManager::saveProjectAs(const QString& file, double version) {
    // save takes the version from the member, so it is set first. File name, title and modified
    // flags follow only after success, so a failed save does not hide unsaved changes.
    formatVersion_ = version;
    if (!save(file)) return false;
    fileName_ = file;
    setTitleFrom(file);
    GeoObjectManager::instance()->clearModified();
    modified_ = false;
    return true;
}

bool ProjectManager::saveObjectsAsProject(const QString& file, double version,
                                          const QList<LCGeoObject*>& objects) {
    XML_File root;
    if (!root.openForSave(file, QLatin1String(kProjectFileFormat))) return false;
    // Follows the version argument, not the open project's formatVersion_.
    if (version > kIndexedFrom) root.setIndexedLists(true);
    if (!writeObjectsProject(root, version, objects)) return false;
    return root.close();
}

QString ProjectManager::saveToString() {
    XML_File root;
    if (!root.openForSaveToString(QLatin1String(kProjectFileFormat))) return QString();
    // Fixed to the new style to match the 2.0 below; a project still at an older version keeps
    // that version.
    root.setIndexedLists(true);
    if (!writeProject(root, 2.0)) return QString();
    return root.closeToString();
}

bool ProjectManager::saveProject() {
    if (fileName_.isNull()) return true;
    // A project without a version (-1) gets the question too.
    if (!(formatVersion_ > kIndexedFrom) && !alwaysNewFormat_) {
        // The wait cursor is lifted for the question and set again whatever the answer, so the
        // caller finds it as it was.
        unsetWaitCursor();
        const QMessageBox::StandardButton answer = Prompt::question(
            nullptr, trProject("Welche VXT-Dateiversion wollen Sie verwenden?"),
            trProject(
                "Das bestehende Projekt basiert auf einem älteren VXT-Format. Wollen Sie das Projekt im "
                "neuen VXT-Format abspeichern?"),
            QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::Abort,
            QMessageBox::Yes);
        setWaitCursor();
        switch (answer) {
            case QMessageBox::Yes:
                return saveProjectAs(fileName_, 2.0);
            case QMessageBox::YesToAll:
                // Later saves of older projects skip the question and go straight to the last line
                // of this function.
                alwaysNewFormat_ = true;
                return saveProjectAs(fileName_, 2.0);
            case QMessageBox::No:
                return saveProjectAs(fileName_, formatVersion_);
            default:
                return true;  // Abort, escape: nothing is written
        }
    }
    return saveProjectAs(fileName_, 2.0);
}

void ProjectManager::reset() {
    // Null rather than merely empty: saveProject tests isNull to recognise that no project is
    // open.
    fileName_ = QString();
    setTitleFrom(trProject("kein Projekt geladen"));
    GeoObjectManager::instance()->clear();
}

ProjectManager::State ProjectManager::state() const {
    // The values follow the declaration order of State. Its first four members are all QString, so
    // a swapped pair would still compile.
    return {fileName_, projectName_, description_, titleSuffix_, formatVersion_, modified_};
}

void ProjectManager::restore(const State& s) {
    fileName_ = s.fileName;
    projectName_ = s.projectName;
    description_ = s.description;
    titleSuffix_ = s.titleSuffix;
    formatVersion_ = s.formatVersion;
    modified_ = s.modified;
}

bool ProjectManager::isModified() const { return modified_ || GeoObjectManager::instance()->isModified(); }

void ProjectManager::clearModified() { GeoObjectManager::instance()->clearModified(); }

int ProjectManager::objectCount() const { return GeoObjectManager::instance()->objectCount(); }

void ProjectManager::clearObjects() { GeoObjectManager::instance()->clear(); }

void ProjectManager::setProjectName(const QString& name) {
    projectName_ = name.isEmpty() ? trProject("Undefiniert") : name;
}

void ProjectManager::setDescription(const QString& text) {
    description_ = text.isEmpty() ? trProject("keine Beschreibung vorhanden") : text;
}
