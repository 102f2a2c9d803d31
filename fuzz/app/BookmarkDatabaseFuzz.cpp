// The user database "bookmark.dbc" (bookmarks, picked search results, last
// projects): opened as the program opens it at start-up, every list read,
// and a bookmark added, renamed and deleted.
#include "fuzz/support/Fuzz.h"

#include "app/UserDatabase.h"

#include <QDir>
#include <QString>

namespace {

// The lists returned by the database hold raw pointers that the caller owns. Clearing afterwards
// leaves no dangling pointers behind.
template <class T>
void deleteAll(std::vector<T*>& items) {
    for (T* item : items) delete item;
    items.clear();
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    const QString folder = QString::fromStdString(seeds.scratch("user"));
    {
        // The block ends the database object before the file is taken as a seed.
        UserDatabase db(folder);
        // The product is set before anything is added; the target selects the same name to read
        // these entries.
        db.setProduct(QStringLiteral("GLIDORA_DEMO"));
        Bookmark gipfel(P3D(3505000, 5405000, 1200), P3D(3505500, 5406000, 650), QStringLiteral("Gipfel"),
                        Bookmark::View3D);
        db.addBookmark(&gipfel);
        // Both points are equal here, so the distance between them is zero.
        Bookmark tal(P3D(3502000, 5401000, 0), P3D(3502000, 5401000, 0), QStringLiteral("Talstraße"),
                     Bookmark::Map2D);
        db.addBookmark(&tal);
        SearchResultEntry hit(QStringLiteral("Hochwald"), 3504000, 5403000, 3, 17, 0);
        db.addSearchResult(&hit);
        LastProjectEntry project(QStringLiteral("/home/nutzer/Projekte/Demo.vxt"));
        db.addLastProject(&project);
    }
    seeds.addFile("bookmark.dbc", (folder + QStringLiteral("/bookmark.dbc")).toStdString());
}

GLIDORA_FUZZ_TARGET(data, size) {
    fuzz::writeInput("bookmark.dbc", data, size);
    // The suffix is that of an SQLite rollback journal. One left over from an earlier input could
    // be rolled back into this file on opening, and the result would no longer depend on the input
    // alone.
    fuzz::removeInput("bookmark.dbc-journal");
    UserDatabase db(QString::fromStdString(fuzz::scratchDir()));
    for (const char* product : {"VXD", "GLIDORA_DEMO"}) {
        db.setProduct(QString::fromLatin1(product));
        std::vector<Bookmark*> marks = db.getBookmarks();
        std::vector<SearchResultEntry*> hits = db.getSearchResults();
        std::vector<LastProjectEntry*> projects = db.getLastProjects();
        if (projects.size() > 4) __builtin_trap();  // at most the four newest
        deleteAll(marks);
        deleteAll(hits);
        deleteAll(projects);
    }
    // The loop leaves GLIDORA_DEMO selected, so the changes run under that product. One object
    // goes through all three calls, and the new name is set before the rename.
    Bookmark added(P3D(1, 2, 3), P3D(4, 5, 6), QStringLiteral("Neu"), Bookmark::Map2D);
    db.addBookmark(&added);
    added.setName(QStringLiteral("Umbenannt"));
    db.renameBookmark(&added);
    db.deleteBookmark(&added);
}
