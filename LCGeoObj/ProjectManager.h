#pragma once
// The open project: its file, name, description and file-format version. It
// creates, opens, adds, saves and writes projects (".vxt": UTF-8 XML, root
// "Root" with FileFormat "VX3D-Project-File", sections Info, Header and
// Content) and leaves the objects themselves to GeoObjectManager.
//
// Format versions: above 1.9 every list is written in the indexed style
// (entries named like the list, each with an "INDEX"); 1.9 and below, or no
// version, name entry i "<list>_i". An older file keeps its version until the
// user agrees to upgrade it when saving. GUI thread only.

#include <QList>
#include <QString>

class LCGeoObject;
class XML_File;

class ProjectManager {
public:
    // Created on first use; kept until the program ends.
    static ProjectManager* instance();

    // A new project "Neu.vxt" (translated) with the given name, format 2.0.
    // The caller closes the previous project first.
    void newProject(const QString& projectName);
    // Reads the file into the (emptied) object list. On failure nothing of
    // the file stays: the list, name, description and version are as before.
    bool openProject(const QString& file);
    // The same for a file that readProjectFile read already.
    bool openProject(const QString& file, XML_File& root);
    // Adds the file's objects to the open project, which becomes modified.
    // On failure nothing of the file is added.
    bool addProject(const QString& file);
    // The file read as project XML into `root`, the open project untouched:
    // a file that cannot be read is refused before anything is closed.
    // False with lastError() set.
    bool readProjectFile(const QString& file, XML_File& root);
    // Saves under the current file name; asks first whether an older file
    // should take the new format. True without a file (nothing written) and
    // when the user aborts.
    bool saveProject();
    bool saveProjectAs(const QString& file, double formatVersion);
    // A project file of the given objects only; the open project's state
    // does not change.
    bool saveObjectsAsProject(const QString& file, double formatVersion, const QList<LCGeoObject*>& objects);
    // The whole project as project XML in format 2.0 (the UTF-8 text one byte
    // per character, as XML_File gives it); null when writing fails.
    QString saveToString();
    // No project: file name null, all objects deleted.
    void reset();

    // What the project is apart from its objects (file, name, description,
    // version, unsaved changes): kept while another file is tried, given
    // back when that fails.
    struct State {
        QString fileName, projectName, description, titleSuffix;
        double formatVersion = 2.0;
        bool modified = false;
    };
    State state() const;
    void restore(const State& state);

    bool isModified() const;
    void clearModified();
    int objectCount() const;
    void clearObjects();

    QString fileName() const { return fileName_; }
    // Why the last open or add could not read its file as XML (the file
    // reader's text); empty after a file that was read.
    QString lastError() const { return lastError_; }
    QString projectName() const { return projectName_; }
    QString description() const { return description_; }
    QString windowTitleSuffix() const { return titleSuffix_; }
    double formatVersion() const { return formatVersion_; }
    // An empty text becomes "Undefiniert" / "keine Beschreibung vorhanden".
    void setProjectName(const QString& name);
    void setDescription(const QString& text);
    // "Yes to all" to the upgrade question: lasts until the program ends.
    bool alwaysNewFormat() const { return alwaysNewFormat_; }
    void setAlwaysNewFormat(bool on) { alwaysNewFormat_ = on; }

    // The steps of the operations above (readProject keeps what it read
    // before a failure).
    bool readProject(const QString& file, bool adding);
    bool readContent(XML_File& root, bool adding);
    bool writeProject(XML_File& root, double formatVersion);
    bool writeObjectsProject(XML_File& root, double formatVersion, const QList<LCGeoObject*>& objects);
    // Writes the project to `file`; an existing file is replaced by the new
    // one only once that is complete.
    bool save(const QString& file);

private:
    ProjectManager() = default;
    void setTitleFrom(const QString& text);
    bool writeHeader(XML_File& root, double formatVersion, int objectCount);

    QString fileName_;
    bool modified_ = false;
    QString description_;
    QString titleSuffix_;
    QString lastError_;
    QString projectName_;
    double formatVersion_ = 2.0;
    bool alwaysNewFormat_ = false;
};

// The format name of project files.
inline constexpr char kProjectFileFormat[] = "VX3D-Project-File";
