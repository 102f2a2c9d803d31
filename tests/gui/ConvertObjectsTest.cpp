// Converting objects: the kinds the dialog offers for each kind, and the
// object manager's command, which turns the current object into the chosen
// kind as one undo step, keeping its id, its place and a point's text.

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ObjectContainer.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "UtilsLib/QtUndoStack.h"
#include "app/Prompt.h"
#include "gui/ObjectManager/WinConvertDialog.h"
#include "gui/ObjectManager/WinObject.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/ObjCmdTestSupport.h"

#include <QMenu>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Tests conversion on two levels: the dialog alone, fed with kind codes, and the whole command in
// the object manager window. For the second, ConvertPrompt plays the user: slotConvertPOI() passes
// it the dialog, and it notes what is offered, picks the entry named in choice and returns code.
// The fixture adds objects, makes one current through the tree and converts it; the tests then
// read the object, the tree and the undo stack. After an undo they look the object up by its id
// instead of going on with the old pointer.
const QString kIcons = QStringLiteral(":/Korvan_Icons/KorvanGUI/Icon/");

// Compares the pixels, as the label's pixmap and the one loaded here are separate objects. The
// null check matters: with a missing icon file, two empty images would count as equal.
bool showsIcon(const QLabel* label, const QString& file) {
    const QPixmap expected(kIcons + file);
    return !expected.isNull() && label->pixmap().toImage() == expected.toImage();
}

// Keeps the order of the box, because the tests compare whole lists and match codes to entries by
// position.
QStringList entries(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

}  // namespace

// The dialog is not executed; its kind is set directly and the widgets are read.
TEST(ConvertDialog, OffersTheDestinationsOfEachKind) {
    test::ensureApplication();
    WinConvertDialog dialog(nullptr, "ConvertDialog", true);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Konvertieren"));
    EXPECT_EQ(dialog.objectName(), QStringLiteral("ConvertDialog"));
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.arrowLabel->pixmap().size(), QSize(60, 30));
    EXPECT_TRUE(dialog.buttonOk->isDefault());

    // offered and codes run in parallel: for source 0, entry 1 is "Markierung" and must give code
    // 2. Codes 0 to 3 each offer the other three, 5 and 6 offer one another, and 7 can be left for
    // 5 but is no destination. The label of a source may differ from its entry: 2 is "Marker" as
    // source and "Markierung" as destination.
    const struct {
        int source;
        const char* label;
        const char* icon;
        QStringList offered;
        std::vector<int> codes;
        const char* firstIcon;
    } table[] = {
        {0,
         "Bildpunkt",
         "bildpunkt_32.png",
         {"Textpunkt", "Markierung", "Beschriftung"},
         {1, 2, 3},
         "textpunkt_32.png"},
        {1,
         "Textpunkt",
         "textpunkt_32.png",
         {"Bildpunkt", "Markierung", "Beschriftung"},
         {0, 2, 3},
         "bildpunkt_32.png"},
        {2,
         "Marker",
         "markierung_32.png",
         {"Bildpunkt", "Textpunkt", "Beschriftung"},
         {0, 1, 3},
         "bildpunkt_32.png"},
        {3,
         "Annotation",
         "beschriftung_32.png",
         {"Bildpunkt", "Textpunkt", "Markierung"},
         {0, 1, 2},
         "bildpunkt_32.png"},
        {5, "Linie", "linie_32.png", {"Fläche"}, {6}, "flaeche_zeichnen.png"},
        {6, "Fläche", "flaeche_zeichnen.png", {"Linie"}, {5}, "linie_32.png"},
        {7, "Routing", "routing_32.png", {"Linie"}, {5}, "linie_32.png"},
        {4, "", nullptr, {}, {}, nullptr},
        {8, "", nullptr, {}, {}, nullptr},
        {-1, "", nullptr, {}, {}, nullptr},
    };
    // One dialog through every row: each kind starts from an empty list.
    for (const auto& row : table) {
        // Adds the source code to the message of a failing check, since all rows share the same
        // lines.
        SCOPED_TRACE(row.source);
        dialog.setSourceType(row.source);
        EXPECT_EQ(dialog.srcLabel->text(), QString::fromUtf8(row.label));
        EXPECT_EQ(entries(dialog.destinationComboBox), row.offered);
        // A row without icon is a kind that cannot be converted. These rows come after ones with
        // pictures, so both pictures have to be cleared and not left from the row before.
        if (!row.icon) {
            EXPECT_TRUE(dialog.srcPicLabel->pixmap().isNull());
            EXPECT_TRUE(dialog.destPicLabel->pixmap().isNull());
            EXPECT_EQ(dialog.destinationType(), -1);
            continue;
        }
        EXPECT_TRUE(showsIcon(dialog.srcPicLabel, QString::fromLatin1(row.icon)));
        // The first entry is preselected, and its icon has to be there before anything is chosen.
        EXPECT_TRUE(showsIcon(dialog.destPicLabel, QString::fromLatin1(row.firstIcon)));
        for (int i = 0; i < static_cast<int>(row.codes.size()); ++i) {
            // destinationType() follows the current entry, so moving the index is enough to read
            // each code.
            dialog.destinationComboBox->setCurrentIndex(i);
            EXPECT_EQ(dialog.destinationType(), row.codes[static_cast<size_t>(i)]) << i;
        }
    }
    // Choosing an entry shows its kind's icon.
    dialog.setSourceType(0);
    dialog.destinationComboBox->setCurrentIndex(2);
    // setCurrentIndex() does not emit activated(), which Qt sends for a choice by the user; it is
    // emitted by hand to reach the code that changes the icon.
    emit dialog.destinationComboBox->activated(2);
    EXPECT_TRUE(showsIcon(dialog.destPicLabel, QStringLiteral("beschriftung_32.png")));
}

namespace {

// Answers the convert dialog: records the offered entries, chooses the
// entry with the given text and accepts (or answers `code`).
class ConvertPrompt : public RecordingPrompt {
public:
    // Answers without running an event loop, so the command goes on at once. Dialogs of other
    // types are left to RecordingPrompt and do not count in opened.
    int execDialog(QDialog& dialog) override {
        auto* convert = qobject_cast<WinConvertDialog*>(&dialog);
        if (!convert) return RecordingPrompt::execDialog(dialog);
        ++opened;
        modal = convert->isModal();
        name = convert->objectName();
        offered = entries(convert->destinationComboBox);
        // findText() gives -1 for a text that is not offered, and then the preselected entry
        // stays.
        const int index = convert->destinationComboBox->findText(choice);
        if (index >= 0) convert->destinationComboBox->setCurrentIndex(index);
        // The entry is set even when the answer is a rejection, so a cancelled dialog still holds
        // a valid choice that the command has to ignore.
        return code;
    }
    QString choice;
    int code = QDialog::Accepted;
    // Adds up over all conversions of one test; it is not reset between them.
    int opened = 0;
    bool modal = false;
    QString name;
    QStringList offered;
};

// Adds helpers to the window fixture that build objects, make one current and run the command on
// it.
class ConvertObjects : public objcmdtest::WindowTest {
protected:
    // QUndoStack counts undone steps too, so the tests read this before they call undo().
    int steps() const { return undo->stack()->count(); }
    QTreeWidgetItem* itemOf(LCGeoObject* o) const { return window->objectTree->findItemOfObject(o); }
    // The 2D and the 3D sign have separate type numbers. Without a folder the point goes to the
    // top level.
    POI* addPoint(int type2D, int type3D, const QString& name, ObjectContainer* folder = nullptr) {
        auto* p = new POI(type2D, type3D);
        gom()->addObjectNamed(p, name, folder);
        return p;
    }
    // The points zigzag so that they differ in both directions: point 2 is at (9200, 5000), point
    // 3 at (9300, 5050). With the default of 0 the path has no points.
    Path* addPath(int kind, const QString& name, int points = 0) {
        auto* path = new Path(kind);
        for (int i = 0; i < points; ++i) {
            PathPoint p;
            p.set2DPosition(9000.0 + 100.0 * i, 5000.0 + 50.0 * (i % 2));
            path->addPoint(p, true);
        }
        // Called once after the last point rather than for each one.
        path->pointsChanged();
        gom()->addObjectNamed(path, name);
        return path;
    }
    // The tree rebuilt from the manager and the object clicked, as the program does.
    void makeCurrent(LCGeoObject* o) {
        // The tree has to be rebuilt first, or an object just added would have no item to click.
        // The ASSERT below leaves only this helper; the calling test goes on.
        gom()->sendSigObjectListChanged();
        window->objectTree->setCurrentItem(itemOf(o));
        ASSERT_EQ(window->currentObject(), o);
    }
    // Converts the current object into the entry `choice`.
    void convert(const QString& choice) {
        // Has to be set before the slot runs, because the dialog is answered inside that call.
        prompt.choice = choice;
        window->slotConvertPOI();
    }

    ConvertPrompt prompt;
};

}  // namespace

TEST_F(ConvertObjects, MarkerBecomesTextPointCarryingItsTextIntoTheNew3DSign) {
    // Takes the name "Textpunkt" beforehand, so the converted marker has to become "Textpunkt
    // (1)".
    addPoint(1, 1, QStringLiteral("Textpunkt"));
    POI* marker = addPoint(2, 2, QStringLiteral("Hütte"));
    // Set under index 0 alone; after the conversion the same text has to be found under index 1 as
    // well.
    marker->setText(0, QStringLiteral("Hütte am See"));
    const RGBAColor red(1.0f, 0.0f, 0.0f, 1.0f);
    marker->setTextColor(0, red);
    const LCGUID id = marker->id();
    makeCurrent(marker);

    convert(QStringLiteral("Textpunkt"));
    EXPECT_EQ(prompt.opened, 1);
    EXPECT_TRUE(prompt.modal);
    EXPECT_EQ(prompt.name, QStringLiteral("ConvertDialog"));
    // The marker's own kind, "Markierung", is missing from the list.
    EXPECT_EQ(prompt.offered, (QStringList{"Bildpunkt", "Textpunkt", "Beschriftung"}));
    EXPECT_EQ(marker->drawType2D(), 1);
    EXPECT_EQ(marker->drawType3D(), 1);
    // Starts as false, so the check below passes only if text() reports success itself.
    bool ok3D = false;
    EXPECT_EQ(marker->text(1, &ok3D), QStringLiteral("Hütte am See"));
    EXPECT_TRUE(ok3D);
    EXPECT_EQ(marker->text(0, nullptr), QStringLiteral("Hütte am See"));
    EXPECT_EQ(marker->textColor(0, nullptr).g, 0.0f);  // the sign keeps its colours
    // The kind's name, made unique; the id stays.
    EXPECT_EQ(marker->name(), QStringLiteral("Textpunkt (1)"));
    EXPECT_EQ(marker->id(), id);
    // Type, name and text change together, yet a single undo has to take all of it back.
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(undo->undoText(), QStringLiteral("Objekt konvertiert"));
    // The tree and the panel show the new kind.
    ASSERT_NE(itemOf(marker), nullptr);
    EXPECT_EQ(itemOf(marker)->text(0), QStringLiteral("Textpunkt (1)"));
    EXPECT_TRUE(itemOf(marker)->isSelected());
    EXPECT_TRUE(marker->isSelected());
    EXPECT_EQ(window->propertyPanel()->widgetStack->currentIndex(), WinObjectProperties::PageTextPoint);

    undo->undo();
    // The id is the one handle that is sure to hold across the undo; the cast gives null if the
    // object is gone or of another class.
    auto* back = dynamic_cast<POI*>(gom()->findObjectById(id));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->drawType2D(), 2);
    EXPECT_EQ(back->drawType3D(), 2);
    EXPECT_EQ(back->name(), QStringLiteral("Hütte"));
    EXPECT_EQ(back->text(0, nullptr), QStringLiteral("Hütte am See"));
}

TEST_F(ConvertObjects, PicturePointBecomesAnnotationWithout3DSignInItsFolderPlace) {
    auto* folder = new ObjectContainer(1);
    gom()->addObjectNamed(folder, QStringLiteral("Ordner"));
    // One neighbour before and one after the picture: index 1 then differs from both the front and
    // the end of the folder, so a remove and append would show.
    addPoint(1, 1, QStringLiteral("Vorher"), folder);
    POI* picture = addPoint(0, 0, QStringLiteral("Aussicht"), folder);
    addPoint(1, 1, QStringLiteral("Nachher"), folder);
    // Written under index 2, the text has to be readable under index 0 once the point is an
    // annotation.
    picture->setText(2, QStringLiteral("Blick"));
    const LCGUID id = picture->id();
    makeCurrent(picture);

    convert(QStringLiteral("Beschriftung"));
    EXPECT_EQ(picture->drawType2D(), 3);
    // The 3D type is 2, as for a marker, but no 3D drawable may exist.
    EXPECT_EQ(picture->drawType3D(), 2);
    EXPECT_EQ(picture->drawable3D(), nullptr);
    EXPECT_EQ(picture->text(0, nullptr), QStringLiteral("Blick"));
    EXPECT_EQ(picture->name(), QStringLiteral("Beschriftung"));
    EXPECT_EQ(picture->id(), id);
    EXPECT_EQ(picture->parent(), folder);
    EXPECT_EQ(folder->indexOfChild(picture), 1);
    EXPECT_EQ(folder->childCount(), 3);
    // The manager counts its top level, which holds just the folder; a point that had slipped out
    // of it would make this 2.
    EXPECT_EQ(gom()->count(), 1);
    EXPECT_EQ(itemOf(picture)->parent(), itemOf(folder));
    EXPECT_EQ(itemOf(folder)->indexOfChild(itemOf(picture)), 1);
    EXPECT_EQ(steps(), 1);

    undo->undo();
    auto* back = dynamic_cast<POI*>(gom()->findObjectById(id));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->drawType2D(), 0);
    EXPECT_EQ(back->drawType3D(), 0);
    EXPECT_EQ(back->name(), QStringLiteral("Aussicht"));
    // The folder pointer is used again here, so the undo has to restore the point inside the same
    // container.
    EXPECT_EQ(folder->indexOfChild(back), 1);
}

// A routed line can become a plain line but not the reverse, so for that row only the undo brings
// the routing kind back.
TEST_F(ConvertObjects, LinesAreasAndRoutedLinesChangeKindKeepingPointsNameAndId) {
    const struct {
        int kind;
        const char* choice;
        QStringList offered;
        int result;
    } table[] = {
        {Path::kLine, "Fläche", {"Fläche"}, Path::kArea},
        {Path::kArea, "Linie", {"Linie"}, Path::kLine},
        {Path::kRouting, "Linie", {"Linie"}, Path::kLine},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.kind);
        // Each row starts with no objects and no steps; without this the index 1 and the single
        // step expected below would hold for the first row alone.
        gom()->clear();
        undo->clear();
        addPoint(1, 1, QStringLiteral("Davor"));
        Path* path = addPath(row.kind, QStringLiteral("Runde"), 4);
        addPoint(1, 1, QStringLiteral("Danach"));
        const LCGUID id = path->id();
        // Taken before the conversion and compared exactly: the points must be carried over, not
        // computed again.
        const P2D third = path->pointPosition(2);
        makeCurrent(path);

        convert(QString::fromUtf8(row.choice));
        EXPECT_EQ(prompt.offered, row.offered);
        EXPECT_EQ(path->pathDrawType(), row.result);
        // Unlike a point, a path keeps its own name and does not take that of the new kind.
        EXPECT_EQ(path->name(), QStringLiteral("Runde"));
        EXPECT_EQ(path->id(), id);
        EXPECT_EQ(path->pointCount(), 4);
        EXPECT_EQ(path->pointPosition(2).x, third.x);
        EXPECT_EQ(path->pointPosition(2).y, third.y);
        // Between "Davor" and "Danach", so the path has kept its place and was not added again at
        // the end.
        EXPECT_EQ(gom()->indexOf(path), 1);
        EXPECT_EQ(steps(), 1);
        EXPECT_EQ(undo->undoText(), QStringLiteral("Objekt konvertiert"));

        undo->undo();
        auto* back = dynamic_cast<Path*>(gom()->findObjectById(id));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->pathDrawType(), row.kind);
        EXPECT_EQ(back->name(), QStringLiteral("Runde"));
        EXPECT_EQ(back->pointCount(), 4);
        EXPECT_EQ(gom()->indexOf(back), 1);
    }
}

TEST_F(ConvertObjects, CancelFolderNoSignAndNoCurrentObjectChangeNothing) {
    POI* marker = addPoint(2, 2, QStringLiteral("Marke"));
    // 2D type 4 means no 2D sign; the dialog has no destinations for code 4 either.
    POI* bare = addPoint(4, 1, QStringLiteral("Ohne Zeichen"));
    auto* folder = new ObjectContainer(1);
    gom()->addObjectNamed(folder, QStringLiteral("Ordner"));

    // Cancel: the dialog opened, nothing changed, the stack as it was.
    makeCurrent(marker);
    // The choice made next is a valid one for a marker, so the rejection alone has to keep the
    // point as it is.
    prompt.code = QDialog::Rejected;
    convert(QStringLiteral("Textpunkt"));
    EXPECT_EQ(prompt.opened, 1);
    EXPECT_EQ(marker->drawType2D(), 2);
    EXPECT_EQ(marker->name(), QStringLiteral("Marke"));
    EXPECT_EQ(steps(), 0);

    // A point without 2D sign and a folder: no dialog, no step, no message.
    prompt.code = QDialog::Accepted;
    // The casts give both pointers one common type, which the braced list needs.
    for (LCGeoObject* o : {static_cast<LCGeoObject*>(bare), static_cast<LCGeoObject*>(folder)}) {
        makeCurrent(o);
        convert(QStringLiteral("Textpunkt"));
    }
    // Still the 1 from the cancelled dialog above: neither object opened another.
    EXPECT_EQ(prompt.opened, 1);
    EXPECT_EQ(bare->drawType2D(), 4);
    EXPECT_EQ(steps(), 0);
    EXPECT_TRUE(prompt.boxes().isEmpty());

    // No current object: the information box, nothing else.
    window->setCurrentObject(nullptr);
    convert(QStringLiteral("Textpunkt"));
    // Stops the test here if there is no box, since front() below needs one.
    ASSERT_EQ(prompt.boxes().size(), 1);
    EXPECT_EQ(prompt.boxes().front().kind, Prompt::Information);
    EXPECT_EQ(prompt.boxes().front().title, QStringLiteral("Fehler"));
    EXPECT_EQ(prompt.boxes().front().text, QStringLiteral("Kein Objekt ausgewählt!"));
    EXPECT_EQ(prompt.opened, 1);
    EXPECT_EQ(steps(), 0);
}

TEST_F(ConvertObjects, ActionAndContextMenuEntryReachTheCommand) {
    Path* line = addPath(Path::kLine, QStringLiteral("Weg"), 2);
    makeCurrent(line);
    // Rejected on purpose: the line stays a line, so the menu entry can still convert it
    // afterwards.
    prompt.code = QDialog::Rejected;
    ASSERT_TRUE(window->fileConvertPOIAction->isEnabled());
    window->fileConvertPOIAction->trigger();
    EXPECT_EQ(prompt.opened, 1);

    // Fills the menu for the current object; the entry can be searched for only after that.
    window->fillContextMenu();
    QAction* entry = nullptr;
    for (QAction* a : window->contextMenu()->actions())
        if (a->text() == QStringLiteral("Objekt umwandeln")) entry = a;
    ASSERT_NE(entry, nullptr);
    prompt.code = QDialog::Accepted;
    prompt.choice = QStringLiteral("Fläche");
    entry->trigger();
    // One dialog from the action and one from the menu entry, so both lead to the same command.
    EXPECT_EQ(prompt.opened, 2);
    EXPECT_EQ(line->pathDrawType(), Path::kArea);
}
