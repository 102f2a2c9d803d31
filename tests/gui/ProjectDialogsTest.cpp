// The project browser's tree and preview, and the project properties
// dialog's formatting.
#include "gui/TiravelGUI/WinProjectPropertiesDialog.h"
#include "gui/TiravelGUI/WinSelectProjectFile.h"
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Returns void so that ASSERT_TRUE can be used. A failure ends this helper only, not the test that
// called it.
void write(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Collects the first column of the direct children in tree order. Deeper levels are left out, so
// each folder needs its own call.
QStringList texts(const QTreeWidgetItem* item) {
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i) out << item->child(i)->text(0);
    return out;
}

// Lays out a data folder as the browser expects it: projects below Projekte/Touren, their pages in
// a separate branch directly below the data folder. Each file stands for one rule of the listing
// or the preview.
class ProjectBrowserTree : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        ASSERT_TRUE(dir.isValid());
        data = dir.path() + "/Daten";
        const QString tours = data + "/Projekte/Touren";
        // The link is relative to the data folder, not to the project's own folder:
        // "./Alpen/tour1.htm" has to lead to data + "/Alpen/tour1.htm".
        write(tours + "/Alpen/tour1.vxt", "<Root><Info><Link>./Alpen/tour1.htm</Link></Info></Root>");
        write(tours + "/Alpen/tour2.vxt", "<Root><Info></Info></Root>");
        write(tours + "/Alpen/notizen.txt", "x");
        write(tours + "/tour.backup.vxt", "x");
        write(tours + "/GROSS.VXT", "x");
        QDir().mkpath(tours + "/Leer");
        write(data + "/Alpen/tour1.htm", "<html><body><p>Gipfeltour</p><img src=\"bild.png\"></body></html>");
    }
    QTemporaryDir dir;
    QString data;
};

TEST_F(ProjectBrowserTree, ListsFoldersAndProjectFilesOnly) {
    WinSelectProjectFile browser;
    // The item is created with the tree as its parent, and the tree deletes its items. That is why
    // nothing is deleted here.
    auto* top = new TreeWidgetItemProject(browser.twProjectTree);
    top->setPath(data);
    // The tour folder is given with a backslash here and with a slash in the next test; both must
    // work.
    browser.populateTree(top, "Projekte\\Touren", data);
    EXPECT_EQ(texts(top), QStringList({"Alpen", "Leer"})) << "no backup, no capital suffix";
    const QTreeWidgetItem* alpen = top->child(0);
    EXPECT_EQ(texts(alpen), QStringList({"tour1.vxt", "tour2.vxt"}));
    // The folder's children are already filled in although it is still collapsed.
    EXPECT_FALSE(alpen->isExpanded());
    EXPECT_FALSE(alpen->icon(0).isNull());
    // A missing tour folder adds nothing.
    auto* other = new TreeWidgetItemProject(browser.twProjectTree);
    browser.populateTree(other, "Projekte\\Touren", dir.path() + "/nichts");
    EXPECT_EQ(other->childCount(), 0);
}

TEST_F(ProjectBrowserTree, PreviewEnablesOpenOnlyForAReadablePage) {
    WinSelectProjectFile browser;
    auto* top = new TreeWidgetItemProject(browser.twProjectTree);
    top->setPath(data);
    browser.populateTree(top, "Projekte/Touren", data);
    QTreeWidgetItem* alpen = top->child(0);
    struct Case {
        QTreeWidgetItem* item;
        bool open;
        const char* what;
    };
    // The order matters: the readable page comes first, so the two later cases also prove that its
    // text disappears and the button is disabled again.
    const Case cases[] = {
        {alpen->child(0), true, "a link to a page of the data folder"},
        {alpen->child(1), false, "no link element"},
        {alpen, false, "a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        browser.twProjectTree->setCurrentItem(c.item);
        // The slot is called directly, so the result does not depend on the selection signal being
        // delivered.
        browser.slotItemSelectionChanged();
        EXPECT_EQ(browser.pbOpen->isEnabled(), c.open);
        ASSERT_NE(browser.browser()->document(), nullptr);
        EXPECT_EQ(browser.browser()->document()->toPlainText().contains("Gipfeltour"), c.open);
    }
    // The loop ended on the folder, so the page has to be selected again before its path is
    // checked.
    browser.twProjectTree->setCurrentItem(alpen->child(0));
    browser.slotItemSelectionChanged();
    EXPECT_EQ(browser.browser()->pagePath(), data + "/Alpen/tour1.htm");
    // Pictures of the page resolve in the page's folder.
    EXPECT_EQ(browser.browser()->document()->baseUrl().toLocalFile(), data + "/Alpen/");
}

TEST(ProjectProperties, FieldsAndFormatting) {
    test::ensureApplication();
    WinProjectPropertiesDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Projekteigenschaften");
    dialog.setProjectName("Harz");
    dialog.setObjectCount(17);
    dialog.setDescription("<p>Zwei <b>Tage</b></p>");
    EXPECT_EQ(dialog.projectName(), "Harz");
    EXPECT_EQ(dialog.coutOfObjectsValueLabel->text(), "17");
    EXPECT_TRUE(dialog.fontSizeComboBox->count() > 5);
    QTextEdit* editor = dialog.projectDescriptionTextBrowser;
    EXPECT_EQ(editor->toPlainText(), "Zwei Tage");

    // Size 12 and bold on the selected word, from the tool bar.
    QTextCursor cursor(editor->document());
    // NextWord stops at the start of the following word, so the selection is "Zwei " including the
    // blank.
    cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    dialog.slotFontsizeChanged("12");
    // Changing the checked state stands in for a click; the format is then read from the selected
    // text to see that it arrived there.
    dialog.boldButton->setChecked(true);
    const QTextCharFormat format = editor->textCursor().charFormat();
    EXPECT_DOUBLE_EQ(format.fontPointSize(), 12.0);
    EXPECT_EQ(format.fontWeight(), QFont::Bold);
    dialog.justifyAlignButton->setChecked(true);
    EXPECT_EQ(editor->alignment(), Qt::AlignJustify);
    const QString html = dialog.description();
    // The size must also survive the export to HTML, the form in which description() returns the
    // text.
    EXPECT_TRUE(html.contains("font-size:12pt")) << html.toStdString();
    // A size that is no number changes nothing.
    dialog.slotFontsizeChanged("gross");
    EXPECT_DOUBLE_EQ(editor->textCursor().charFormat().fontPointSize(), 12.0);
}

}  // namespace
