#pragma once
// The totals of a line into the labels of a form that has them: a line's
// entry and the single-line page of the profile window name their labels
// alike.

#include "LCGeoObj/Profile/ProfileTexts.h"

#include <QWidget>

template <class Form>
void showProfileTotals(Form& form, const ProfileTotalsTexts& t) {
    form.textName->setText(t.name);
    form.textNumPoints->setText(t.pointCount);
    form.textLength->setText(t.length);
    form.textDuration->setText(t.duration);
    form.textMaxHeight->setText(t.maxHeight);
    form.textMinHeight->setText(t.minHeight);
    form.textSteigMax->setText(t.maxClimb);
    form.textSteigMin->setText(t.maxDescent);
    form.textSummeSteig->setText(t.ascent);
    form.textSummeFall->setText(t.descent);
    form.textMaxKMH->setText(t.maxSpeed);
    form.textMinKMH->setText(t.minSpeed);
    form.textMidKMH->setText(t.meanSpeed);
    QWidget* const heights[] = {form.textHeight1,   form.textHeight2,   form.textIncline1,
                                form.textIncline2,  form.textIncline3,  form.textIncline4,
                                form.textMaxHeight, form.textMinHeight, form.textSummeSteig,
                                form.textSummeFall, form.textSteigMax,  form.textSteigMin};
    for (QWidget* w : heights) w->setEnabled(t.heightsEnabled);
    QWidget* const speeds[] = {form.textSpeed1, form.textSpeed2, form.textSpeed3,
                               form.textMidKMH, form.textMaxKMH, form.textMinKMH};
    for (QWidget* w : speeds) w->setEnabled(t.speedsEnabled);
}
