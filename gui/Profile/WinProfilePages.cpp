// The pages below the profile window's charts (the shown lines, the values
// at the marker, the totals of a single line), the data overview and the
// speeds with their profiles.
#include "gui/Profile/WinProfile.h"

#include "LCGeoObj/Profile/ProfileData.h"
#include "LCGeoObj/Profile/ProfileTexts.h"
#include "app/Prompt.h"
#include "gui/Profile/ProfileTotalsLabels.h"
#include "gui/Profile/WinProfileSelektor.h"

#include <QLabel>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

// Null if the page has no label of that name; callers have to allow for it.
QLabel* labelOn(QWidget* page, const QString& name) { return page->findChild<QLabel*>(name); }

void showLabel(QLabel* label, bool on) {
    if (label) label->setVisible(on);
}

}  // namespace

// --- Page 0 and 2 ---------------------------------------------------------------------------------------

void WinProfile::fillDataPage() {
    // Starts from a blank page: the slots of lines that have since been hidden or removed would
    // otherwise keep their old swatch and name.
    for (int n = 1; n <= 12; ++n) {
        showLabel(labelOn(WStackPage, QStringLiteral("textPic%1").arg(n)), false);
        showLabel(labelOn(WStackPage, QStringLiteral("textPfadName%1").arg(n)), false);
    }
    comboCurves->clear();
    bool currentShown = false;
    for (WinProfileSelektor* entry : m_lines) {
        if (!entry->isShown()) continue;
        const QString name = entry->profileData()->getPathName();
        comboCurves->addItem(name);
        // Compares pointers without following them, so m_currentLine is used further down only if
        // it was found among the shown lines.
        currentShown |= entry == m_currentLine;
        // The slot depends on the line's colour and not on its place in the list: colour index 2
        // fills textPic3 and textPfadName3. Hiding one line therefore does not move the others.
        const int n = entry->colourIndex() + 1;
        QLabel* pic = labelOn(WStackPage, QStringLiteral("textPic%1").arg(n));
        QLabel* label = labelOn(WStackPage, QStringLiteral("textPfadName%1").arg(n));
        if (pic) {
            QPixmap swatch(20, 16);
            swatch.fill(entry->colour());
            pic->setPixmap(swatch);
            pic->show();
        }
        if (label) {
            label->setText(name);
            label->show();
        }
    }
    if (currentShown) {
        comboCurves->setCurrentIndex(comboCurves->findText(m_currentLine->profileData()->getPathName()));
    } else {
        // The former line is no longer shown, so the choice passes to the combo's first entry.
        // With no line shown it stays null.
        m_currentLine = nullptr;
        const QString first = comboCurves->count() > 0 ? comboCurves->itemText(0) : QString();
        for (WinProfileSelektor* entry : m_lines)
            if (entry->isShown() && entry->profileData()->getPathName() == first) m_currentLine = entry;
    }
    fillLineData();
}

void WinProfile::fillLineData() {
    m_shownLineCount = shownLineCount();
    // The totals belong to a single line; with none or several shown the labels are left
    // untouched.
    if (m_shownLineCount != 1) return;
    for (WinProfileSelektor* entry : m_lines)
        if (entry->isShown())
            showProfileTotals(*this, ProfileTexts::linePageTexts(*entry->profileData(), QLocale()));
}

// --- Page 1: values at a position -----------------------------------------------------------------------

void WinProfile::showValuesAt(double x) {
    // The captions change with the axis and with pace or speed, so they are set anew on each call
    // along with the values.
    const ProfilePositionCaptions captions = ProfileTexts::positionCaptions(m_timeAxis, m_pace);
    textKat7->setText(captions.travelled);
    textKat7t->setText(captions.travelledUnit);
    textKat8->setText(captions.remaining);
    textKat8t->setText(captions.remainingUnit);
    textKat3->setText(captions.speedUnit);
    for (int k = 1; k <= 12; ++k) {
        // Column k serves the line with colour index k - 1, its eight rows being textVk_1 to
        // textVk_8. Colour index 2 thus fills textV3_1 to textV3_8, and a column without a line is
        // hidden.
        QLabel* labels[8];
        for (int r = 0; r < 8; ++r)
            labels[r] = labelOn(WStackPage1, QStringLiteral("textV%1_%2").arg(k).arg(r + 1));
        WinProfileSelektor* entry = nullptr;
        for (WinProfileSelektor* e : m_lines)
            if (e->colourIndex() == k - 1) {
                entry = e;
                break;
            }
        if (!entry) {
            for (QLabel* l : labels) showLabel(l, false);
            continue;
        }
        ProfileData* data = entry->profileData();
        const ProfilePositionColumn column =
            ProfileTexts::positionColumn(*data, x, m_timeAxis, m_pace, QLocale());
        // The marker follows the current line alone. If x lies outside that line, position and
        // distance keep their last values and the map gets no signal.
        if (entry == m_currentLine && column.onLine) {
            m_markerPosition = data->getPositionAt(column.distance);
            m_markerDistance = column.distance;
            if (m_showOn2D && m_markerPosition.x > double(0.01f)) emit setMarkPoint2D(m_markerPosition);
        }
        const QColor background = entry->colour();
        const QColor text = ProfileTexts::columnTextColor(background);
        for (int r = 0; r < 8; ++r) {
            QLabel* l = labels[r];
            if (!l) continue;
            l->setText(column.values[r]);
            // Without this a label does not paint its Window colour and the column would show no
            // background.
            l->setAutoFillBackground(true);
            QPalette palette = l->palette();
            palette.setColor(QPalette::Window, background);
            palette.setColor(QPalette::WindowText, text);
            l->setPalette(palette);
            l->show();
        }
    }
}

// --- Data overview --------------------------------------------------------------------------------------

void WinProfile::paintOverview(QPainter* painter, int pageWidth, int pageHeight) {
    QFont font(QStringLiteral("Times"));
    font.setPointSize(10);
    painter->setFont(font);
    painter->setPen(Qt::black);
    const int hT = painter->fontMetrics().height();
    const QRect huge(0, 0, 999999, 999999);
    // Gives the right edge of the text set from 0, one pixel less than its width; colW[k] += 1
    // below makes up for that.
    auto extent = [&](const QString& text) {
        return painter->boundingRect(huge, Qt::AlignLeft | Qt::AlignBottom, text).right();
    };
    const QStringList headers = ProfileTexts::overviewHeaders(m_pace);
    QStringList names;
    QVector<QStringList> values;
    // Names and value rows are filled together, so index l stands for the same line in both.
    for (WinProfileSelektor* entry : m_lines) {
        if (!entry->isShown()) continue;
        names << entry->profileData()->getPathName();
        values << ProfileTexts::overviewValues(*entry->profileData(), m_pace, QLocale());
    }
    const int columns = int(headers.size());
    const double sin60 = std::sqrt(3.0) / 2.0, cos60 = 0.5, sin30 = 0.5;
    int maxHeader = 0;
    for (const QString& h : headers) maxHeader = std::max(maxHeader, extent(h));
    // Length of the slanted header lines and, next, the height of the header block, for text at 60
    // degrees. With a line height of 16 and a longest header of 120, hs is int(9.24 + 120) = 129
    // and headerH is floor(8 + 103.9 + 8 + 1) = 120.
    const int hs = int(hT / std::tan(std::numbers::pi / 3.0) + maxHeader);
    const int headerH = int(std::floor(sin30 * hT + maxHeader * sin60 + hT * cos60 + 1.0));
    int nameW = 0;
    for (const QString& n : names) nameW = std::max(nameW, extent(n));
    // A long name may take at most 15 percent of the page, 153 pixels of 1025, so that the figures
    // keep their room.
    nameW = std::min(nameW, int(0.15 * pageWidth));
    // The least width leaves room for the slanted headers: a strip of height hT at 60 degrees
    // covers about 1.15 hT across, 18.5 pixels for a height of 16, against 24 here.
    QVector<int> colW(columns, int(1.5 * hT));
    for (int k = 0; k < columns; ++k) {
        for (const QStringList& row : values)
            if (k < row.size()) colW[k] = std::max(colW[k], extent(row[k]));
        colW[k] += 1;
    }
    const int rowH = hT + 7;
    const int tableH = rowH * int(names.size());
    // A tenth of the spare height goes above the table, the rest below. On a page of 540 with
    // headerH 120 and three rows of 23, free is 341, top 120 + 34 + 10 = 164 and bottom 233.
    const int free = pageHeight - headerH - tableH - 10;
    const int top = headerH + int(free * 0.1) + 10;
    const int x0 = nameW + 20;
    int right = x0;
    // Each column takes 7 pixels more than its text: 4 to the left and 3 to the right. The same
    // colW + 7 steps through cells, headers and lines, so a change has to reach all of them.
    for (int w : colW) right += w + 7;
    const int bottom = top + tableH;

    // Shades every second row, starting with the second. This comes before texts and frames, which
    // would otherwise be painted over.
    for (int l = 1; l < int(names.size()); l += 2)
        painter->fillRect(
            QRect(QPoint(x0 - nameW - 8, top + l * rowH), QPoint(right - 3, top + l * rowH + hT + 5)),
            QColor(210, 210, 210));
    for (int l = 0; l < int(names.size()); ++l) {
        const int y = top + 3 + l * rowH;
        // A long name is cut at its column.
        const QRect nameBox(QPoint(x0 - nameW - 5, y), QPoint(nameW + 14, y + hT - 1));
        painter->save();
        painter->setClipRect(nameBox, Qt::IntersectClip);
        painter->drawText(nameBox, Qt::AlignLeft | Qt::AlignBottom, names[l]);
        painter->restore();
        int x = x0;
        for (int k = 0; k < columns; ++k) {
            // A row with fewer values than there are headers leaves its last cells blank.
            if (k < values[l].size())
                painter->drawText(QRect(QPoint(x + 4, y), QPoint(x + colW[k] + 3, y + hT - 1)),
                                  Qt::AlignRight | Qt::AlignBottom, values[l][k]);
            x += colW[k] + 7;
        }
    }
    int x = x0;
    for (int k = 0; k < columns; ++k) {
        // Moves on first, because the header starts at its column's right edge: after the turn by
        // -60 degrees the text rises to the right and its height extends back to the left, over
        // its own column.
        x += colW[k] + 7;
        painter->save();
        painter->translate(x, top - 6);
        painter->rotate(-60.0);
        painter->drawText(QRect(QPoint(0, -hT), QPoint(maxHeader - 1, -1)), Qt::AlignLeft | Qt::AlignBottom,
                          headers[k]);
        painter->restore();
    }
    // drawRect also fills with the current brush and would cover the finished table.
    painter->setBrush(Qt::NoBrush);
    auto frame = [painter](int left, int t, int r, int b) { painter->drawRect(left, t, r - left, b - t); };
    frame(x0, top, right - 1, bottom - 1);
    frame(x0 - nameW - 8, top, x0 - 1, bottom - 1);
    frame(x0 - nameW - 10, top - 2, right + 1, bottom + 1);
    // The slanted lines run hs + 7 pixels at 60 degrees; for hs = 129 that is 68 across and 117
    // up. yTop takes off 2 more, as the lines begin at the outer frame, at top - 2.
    const int dx = int((hs + 7) * cos60), dy = int((hs + 7) * sin60);
    const int yTop = top - dy - 2;
    x = x0;
    for (int k = 0; k < columns; ++k) {
        // The first column needs no divider, as the frame already draws its left edge.
        if (k > 0) painter->drawLine(x, bottom - 1, x, top);
        painter->drawLine(x, top - 2, x + dx, yTop);
        painter->drawLine(x + dx, yTop, x + dx + colW[k] + 7, yTop);
        if (k == columns - 1) painter->drawLine(x + dx + colW[k] + 7, yTop, x + colW[k] + 7, top - 2);
        x += colW[k] + 7;
    }
}

// --- Speeds and speed profiles --------------------------------------------------------------------------

void WinProfile::loadSpeedProfiles() {
    m_speedProfiles.loadSpeedProfiles();
    combo_Profile->clear();
    // The entry "-" stands for no profile and shifts the others by one: profile i is combo entry i
    // + 1. currentSpeedProfileIndex and slotDelProfile count on it.
    combo_Profile->addItem(QStringLiteral("-"));
    for (const SpeedProfile& p : m_speedProfiles.profiles) combo_Profile->addItem(p.name);
    // After the refill "-" is current, and there is nothing to change or delete.
    buttonChangeProfile->setEnabled(false);
    buttonDelProfile->setEnabled(false);
    showSpeeds();
}

void WinProfile::saveSpeedProfiles() { m_speedProfiles.saveSpeedProfiles(); }

void WinProfile::showSpeeds() {
    // The order is that of m_speedProfiles.current and of the Speed constants passed to
    // typedSpeed, which repeats this table; both have to stay alike.
    QLineEdit* const edits[5] = {edit_ebene, edit_5steig, edit_10steig, edit_5fall, edit_10fall};
    QLabel* const units[5] = {textSpeedScale1, textSpeedScale2, textSpeedScale3, textSpeedScale4,
                              textSpeedScale5};
    for (int i = 0; i < 5; ++i) {
        // Keeps setText from sending signals of the field while the program itself fills it.
        const QSignalBlocker block(edits[i]);
        edits[i]->setText(SpeedProfileList::speedText(m_speedProfiles.current[i], m_pace, QLocale()));
        units[i]->setText(SpeedProfileList::speedUnit(m_pace));
    }
}

// Gives -1 for "-" and -2 for an empty combo, so callers test for i >= 0.
int WinProfile::currentSpeedProfileIndex() const { return combo_Profile->currentIndex() - 1; }

void WinProfile::typedSpeed(int slope) {
    QLineEdit* const edits[5] = {edit_ebene, edit_5steig, edit_10steig, edit_5fall, edit_10fall};
    m_dataDirty = true;
    double v = 0.0;
    // Text that cannot be read leaves the stored speed alone. The refresh below then puts the old
    // value back into the field, or shows the accepted one in its usual form.
    if (SpeedProfileList::parseTypedSpeed(edits[slope]->text(), m_pace, QLocale(), v))
        m_speedProfiles.current[slope] = v;
    showSpeeds();
}

void WinProfile::slotSpeedEbeneIn() { typedSpeed(SpeedFlat); }
void WinProfile::slotSpeedSteig5In() { typedSpeed(SpeedUp5); }
void WinProfile::slotSpeedSteig10In() { typedSpeed(SpeedUp10); }
void WinProfile::slotSpeedFall5In() { typedSpeed(SpeedDown5); }
void WinProfile::slotSpeedFall10In() { typedSpeed(SpeedDown10); }

void WinProfile::slotSelectProfil(const QString&) {
    const int i = currentSpeedProfileIndex();
    // The buttons follow the combo even if the speeds do not change. Going back to "-" keeps the
    // present speeds and marks nothing as changed.
    buttonChangeProfile->setEnabled(i >= 0);
    buttonDelProfile->setEnabled(i >= 0);
    if (i < 0 || !m_speedProfiles.selectProfile(i)) return;
    m_dataDirty = true;
    showSpeeds();
}

void WinProfile::slotNewProfile() {
    bool ok = false;
    const QString name = Prompt::current().inputText(
        this, tr("Ein neues Geschwindigkeitsprofil anlegen"),
        tr("Bitte geben Sie einen Namen für das Geschwindigkeitsprofil ein:"), QString(), &ok);
    // A cancelled prompt or a refused name leaves the combo as it is, so that list and combo stay
    // in step.
    if (!ok || !m_speedProfiles.addProfile(name)) return;
    combo_Profile->addItem(name);
    // The new entry is last, so the added profile has to be last in the list as well for the index
    // to fit.
    combo_Profile->setCurrentIndex(combo_Profile->count() - 1);
    buttonChangeProfile->setEnabled(true);
    buttonDelProfile->setEnabled(true);
}

void WinProfile::slotChangeProfile() {
    const int i = currentSpeedProfileIndex();
    if (i >= 0) m_speedProfiles.changeProfile(i);
}

void WinProfile::slotDelProfile() {
    const int i = currentSpeedProfileIndex();
    if (i < 0 || !m_speedProfiles.removeProfile(i)) return;
    // Removed from the list first and from the combo only on success. The + 1 skips the "-" entry.
    combo_Profile->removeItem(i + 1);
    // The removal makes another entry current, so the index is read again: if the only profile
    // goes, "-" remains and both buttons are disabled.
    const bool chosen = currentSpeedProfileIndex() >= 0;
    buttonChangeProfile->setEnabled(chosen);
    buttonDelProfile->setEnabled(chosen);
}
