// The search-as-you-type popup: entry texts with the typed part in bold,
// its size, the keys and the mouse.
#include "gui/Search/WinFastSearchPopup.h"
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// What a label shows, and the part of it in bold.
struct Shown {
    QString text;
    QString bold;
};

Shown shownOf(const QLabel* label) {
    // The label's markup is parsed as rich text and read back. A name whose "<" or "&" had not
    // been escaped would therefore lose characters or change its format here, and the comparison
    // would fail.
    QTextDocument doc;
    doc.setHtml(label->text());
    Shown s;
    s.text = doc.toPlainText();
    // Bold runs are joined with nothing between them. In "12345 Musterstadt" the space between the
    // two matches is not bold, so typing "12345 muster" yields "12345Muster".
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().fontWeight() >= QFont::Bold) s.bold += it.fragment().text();
    return s;
}

TEST(FastSearchPopup, EntriesShowTheTypedPartInBoldAndNamesLiterally) {
    test::ensureApplication();
    struct Case {
        const char* typed;
        const char* name;  // Latin-1
        // 0 stands for a place without a postcode, and none is shown. Other values are filled up
        // to five digits, so 1067 appears as "01067".
        int postcode;
        const char* plain;  // UTF-8
        const char* bold;
    };
    // Matching ignores case, also outside ASCII: a typed "ähr" marks "Ähr". A slash typed between
    // words matches the space in the name, so the whole of "Bad Urach" is one bold run. The last
    // row shows that showPlaces() adds an entry even if nothing matches.
    const Case cases[] = {
        {"12345 muster", "Musterstadt", 12345, "12345 Musterstadt", "12345Muster"},
        {"", "Dresden", 1067, "01067 Dresden", ""},
        {"bad/urach", "Bad Urach", 0, "Bad Urach", "Bad Urach"},
        {"\xC3\xA4hr", "\xC4hrenfeld", 12350, "12350 \xC3\x84hrenfeld", "\xC3\x84hr"},
        {"a&b", "Hof A&B <i>x</i>", 0, "Hof A&B <i>x</i>", "A&B"},
        {"nirgends", "Glidorf", 12345, "12345 Glidorf", ""},
    };
    WinFastSearchPopup popup;
    for (const Case& c : cases) {
        // The popup is reused for each case, so clear() has to drop the previous entry or the
        // count of 1 would fail from the second case on.
        popup.setSearchText(QString::fromUtf8(c.typed));
        popup.clear();
        popup.showPlaces(7, c.name, c.postcode);
        ASSERT_EQ(popup.entryCount(), 1);
        const Shown s = shownOf(popup.entry(0));
        EXPECT_EQ(s.text, QString::fromUtf8(c.plain)) << c.typed;
        EXPECT_EQ(s.bold, QString::fromUtf8(c.bold)) << c.typed;
        EXPECT_EQ(popup.entry(0)->plainText(), QString::fromUtf8(c.plain)) << c.typed;
    }
}

TEST(FastSearchPopup, AddressEntriesFilterByThePlaceAndAddTheStreet) {
    test::ensureApplication();
    WinFastSearchPopup popup;
    popup.setSearchText(QStringLiteral("glid, haupt 3"));
    // The street literal is split after \xDF because a hex escape takes in every hex digit that
    // follows, and the "e" would become part of it.
    popup.showPlacesAndStreets(4, "Glidorf", 12345,
                               "Hauptstra\xDF"
                               "e");
    // The street matches "haupt" here too, but "Kleinried" does not match "glid", so no entry may
    // be added.
    popup.showPlacesAndStreets(5, "Kleinried", 12345,
                               "Hauptstra\xDF"
                               "e");
    ASSERT_EQ(popup.entryCount(), 1);
    const Shown s = shownOf(popup.entry(0));
    // The house number 3 comes from the typed text, not from the data, and is appended without
    // bold.
    EXPECT_EQ(s.text, QStringLiteral("12345 Glidorf, Hauptstraße 3"));
    EXPECT_EQ(s.bold, QStringLiteral("GlidHaupt"));
}

// The owners set 300 pixels before adjustSize.
void fill(WinFastSearchPopup& popup, int n, bool bottomUp = false) {
    popup.setBottomUp(bottomUp);
    popup.setSearchText(QStringLiteral("ort"));
    popup.clear();
    // Ids start at 100, so the entry at index i has id 100 + i in both directions. With postcode 0
    // the text is just "Ort 0", "Ort 1" and so on.
    for (int i = 0; i < n; ++i) popup.showPlaces(100 + i, QStringLiteral("Ort %1").arg(i).toStdString(), 0);
    popup.resize(200, WinFastSearchPopup::PopupHeight);
    popup.show();
    popup.adjustSize();
}

TEST(FastSearchPopup, SizedForFourteenEntriesThenScrolls) {
    test::ensureApplication();
    WinFastSearchPopup popup;
    // The heights fit 20 pixels per entry plus 20: 3 entries give 80 and 14 give 300. A fifteenth
    // would need 320, so from there on the height stays at 300 and the list scrolls.
    for (auto [n, height] : {std::pair{3, 80}, {14, 300}, {15, 300}, {40, 300}}) {
        fill(popup, n);
        EXPECT_EQ(popup.height(), height) << n;
        EXPECT_EQ(popup.selectedId(), 100) << n;
        EXPECT_TRUE(popup.entry(0)->isSelected());
        EXPECT_EQ(popup.saResults->verticalScrollBar()->maximum() > 0, n > 14) << n;
    }
    // Upwards the first answer lies lowest.
    fill(popup, 3, true);
    // Qt may put off a layout run until a later event, so it is forced here; otherwise y() could
    // still return old positions.
    popup.entry(0)->parentWidget()->layout()->activate();
    EXPECT_GT(popup.entry(0)->y(), popup.entry(2)->y());
    EXPECT_EQ(popup.selectedId(), 100);
}

TEST(FastSearchPopup, ArrowKeysMoveTheSelectionDownOnTheScreen) {
    test::ensureApplication();
    WinFastSearchPopup popup;
    WinFastSearchLineEdit edit;
    edit.setPopup(&popup);
    edit.show();
    for (bool bottomUp : {false, true}) {
        fill(popup, 3, bottomUp);
        // Down on the screen: away from index 0 normally, towards it upwards.
        const int down = bottomUp ? -1 : 1;
        const int start = bottomUp ? 2 : 0;
        // Filled upwards, the selection starts at index 0, which is the lowest entry. Two Up keys
        // take it to index 2 at the top, so both rounds begin on the highest entry.
        if (bottomUp)
            for (int i = 0; i < 2; ++i) QTest::keyClick(&edit, Qt::Key_Up);
        EXPECT_EQ(popup.selectedIndex(), start) << bottomUp;
        QTest::keyClick(&edit, Qt::Key_Down);
        EXPECT_EQ(popup.selectedIndex(), start + down);
        QTest::keyClick(&edit, Qt::Key_Down);
        // This is the third Down with only two steps to go. Normally the index runs 0, 1, 2, 2 and
        // upwards 2, 1, 0, 0.
        QTest::keyClick(&edit, Qt::Key_Down);
        EXPECT_EQ(popup.selectedIndex(), start + 2 * down) << "stays on the lowest entry";
        // PageUp comes second on purpose: the selection is already on the lowest entry, where a
        // PageDown handled by the popup might go unnoticed, while a PageUp would move it.
        QTest::keyClick(&edit, Qt::Key_PageDown);
        QTest::keyClick(&edit, Qt::Key_PageUp);
        EXPECT_EQ(popup.selectedIndex(), start + 2 * down) << "Page keys are the line edit's";
        for (int i = 0; i < 4; ++i) QTest::keyClick(&edit, Qt::Key_Up);
        EXPECT_EQ(popup.selectedIndex(), start) << "stays on the highest entry";
        int selected = 0;
        // Each isSelected() adds 0 or 1, so a label that kept its mark after the selection moved
        // on would raise the sum above 1.
        for (int i = 0; i < popup.entryCount(); ++i) selected += popup.entry(i)->isSelected();
        EXPECT_EQ(selected, 1);
    }
    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_FALSE(popup.isVisible());
    // Without entries the arrows do nothing.
    popup.clear();
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(popup.selectedText(), QString()) << "the old index lies beyond the entries";
}

TEST(FastSearchPopup, ClickDoubleClickAndReturnChoose) {
    test::ensureApplication();
    WinFastSearchPopup popup;
    fill(popup, 3);
    // The spy is attached after fill(), so signals sent while filling are not counted.
    QSignalSpy chosen(&popup, &WinFastSearchPopup::onSelect);
    QTest::mouseClick(popup.entry(2), Qt::LeftButton);
    EXPECT_EQ(popup.selectedId(), 102);
    EXPECT_FALSE(popup.entry(0)->isSelected());
    EXPECT_EQ(chosen.count(), 1);
    QTest::mouseDClick(popup.entry(1), Qt::LeftButton);
    EXPECT_EQ(popup.selectedId(), 101);
    // A double click reaches the label as several mouse events, so the exact number of signals is
    // left open. The count is therefore taken anew before the Return key is tested.
    EXPECT_GE(chosen.count(), 2);
    const int before = int(chosen.count());
    // Entry 1 is selected at this point, but the key goes to entry 0. Return has to choose the
    // entry that receives it.
    QTest::keyClick(popup.entry(0), Qt::Key_Return);
    EXPECT_EQ(chosen.count(), before + 1);
    EXPECT_EQ(popup.selectedText(), QStringLiteral("Ort 0"));
    QTest::keyClick(popup.entry(0), Qt::Key_Escape);
    EXPECT_FALSE(popup.isVisible());
}

}  // namespace
