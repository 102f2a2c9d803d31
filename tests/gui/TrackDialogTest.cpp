// The track selection form: fixed at 140 x 180, OK and Abbrechen end it
// accepted and rejected, and OK without a row leaves no current row.

#include "gui/GPS/TrackDialog.h"
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

TEST(TrackDialog, FixedSizeAndItsTwoEnds) {
    test::ensureApplication();
    TrackDialog dialog(nullptr, nullptr, true);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("TrackDialog"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tracks"));
    EXPECT_EQ(dialog.trackbox->title(), QStringLiteral("Trackauswahl"));
    EXPECT_FALSE(dialog.isSizeGripEnabled());
    dialog.show();
    dialog.resize(400, 300);
    EXPECT_EQ(dialog.size(), QSize(140, 180));
    EXPECT_EQ(dialog.TrackListBox->geometry(), QRect(10, 20, 110, 120));

    dialog.TrackListBox->addItems({QStringLiteral("Morgen"), QStringLiteral("Abend")});
    dialog.OKButton1->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.TrackListBox->currentRow(), -1);

    dialog.show();
    dialog.TrackListBox->setCurrentRow(1);
    dialog.CancelButton1->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}
