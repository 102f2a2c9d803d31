#pragma once
// Whether a shown window's labels, buttons, check boxes and group box titles
// show their whole text at the window's present size: a label that wraps
// needs the height its width asks for, any other label its size hint; a push
// button, check box or radio button needs its text (and icon) inside the
// part of it the style draws the text in; a group box title needs the room
// the style gives it inside the box. Each of them must also lie inside the
// widgets that hold it, up to the window or the scroll area it scrolls in
// (one wholly outside them counts as hidden).

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace test {

// The part of w (in its own coordinates) that its parents leave visible,
// up to its window or the viewport of the scroll area it lies in.
inline QRect unclippedPart(const QWidget& w) {
    QRect part = w.rect();
    QPoint offset;
    const QWidget* child = &w;
    for (const QWidget* p = w.parentWidget(); p && !child->isWindow(); child = p, p = p->parentWidget()) {
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
            area && area->viewport() == p)
            break;
        offset += child->pos();
        part &= p->rect().translated(-offset);
    }
    return part;
}

// The size a button's text and icon take, as the style lays them out.
inline QSize buttonLabelSize(const QAbstractButton& button) {
    QSize size = button.fontMetrics().size(Qt::TextShowMnemonic, button.text());
    if (!button.icon().isNull()) {
        size.rwidth() += button.iconSize().width() + 4;
        size.setHeight(std::max(size.height(), button.iconSize().height()));
    }
    return size;
}

// The rectangle in which the style draws the button's text (an empty one
// for other buttons than push buttons, check boxes and radio buttons).
inline QRect buttonContents(const QAbstractButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    if (auto* push = qobject_cast<const QPushButton*>(&button)) {
        if (push->isFlat()) option.features |= QStyleOptionButton::Flat;
        if (push->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->menu()) option.features |= QStyleOptionButton::HasMenu;
        QRect contents = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
        if (push->menu())
            contents.setWidth(contents.width() -
                              button.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, &button));
        return contents;
    }
    if (qobject_cast<const QCheckBox*>(&button))
        return button.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &button);
    if (qobject_cast<const QRadioButton*>(&button))
        return button.style()->subElementRect(QStyle::SE_RadioButtonContents, &option, &button);
    return {};
}

// The right end of a group box's title (and its check box) in the box.
inline int groupTitleRight(const QGroupBox& box) {
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = Qt::Alignment(box.alignment());
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box.isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (box.isFlat()) option.features |= QStyleOptionFrame::Flat;
    QRect title = box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
    if (box.isCheckable())
        title |= box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, &box);
    return title.right();
}

inline QStringList clippedTexts(const QWidget& window) {
    QStringList clipped;
    const auto report = [&](const QWidget* w, const QString& text, const QString& why) {
        clipped << QStringLiteral("%1 %2 \"%3\": %4 x %5, %6")
                       .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text.left(40))
                       .arg(w->width())
                       .arg(w->height())
                       .arg(why);
    };
    const auto needs = [](int width, int height) {
        return QStringLiteral("needs %1 x %2").arg(width).arg(height);
    };
    // Whether the holders of w cut it; reports it then.
    const auto cutByHolders = [&](const QWidget* w, const QString& text) {
        const QRect part = unclippedPart(*w);
        if (part == w->rect()) return false;
        // Wholly outside, it is hidden there (a button waiting to slide in).
        if (part.isEmpty()) return true;
        report(w, text,
               QStringLiteral("only %1 x %2 of it inside its holders").arg(part.width()).arg(part.height()));
        return true;
    };
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || !label->pixmap().isNull()) continue;
        if (cutByHolders(label, label->text())) continue;
        if (label->wordWrap()) {
            // The width of its longest word at least, and the height its width asks for.
            if (label->height() < label->heightForWidth(label->width()) ||
                label->width() < label->minimumSizeHint().width())
                report(label, label->text(),
                       needs(label->minimumSizeHint().width(), label->heightForWidth(label->width())));
        } else if (label->width() < label->sizeHint().width() ||
                   label->height() < label->sizeHint().height()) {
            report(label, label->text(), needs(label->sizeHint().width(), label->sizeHint().height()));
        }
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty()) continue;
        if (cutByHolders(button, button->text())) continue;
        const QRect contents = buttonContents(*button);
        if (contents.isNull()) {
            if (button->width() < button->sizeHint().width() ||
                button->height() < button->sizeHint().height())
                report(button, button->text(),
                       needs(button->sizeHint().width(), button->sizeHint().height()));
            continue;
        }
        const QSize label = buttonLabelSize(*button);
        if (contents.width() < label.width() || contents.height() < label.height())
            report(button, button->text(),
                   QStringLiteral("its text %1 x %2 in %3 x %4")
                       .arg(label.width())
                       .arg(label.height())
                       .arg(contents.width())
                       .arg(contents.height()));
    }
    for (const QGroupBox* box : window.findChildren<QGroupBox*>()) {
        if (!box->isVisible() || box->title().isEmpty()) continue;
        if (cutByHolders(box, box->title())) continue;
        if (const int right = groupTitleRight(*box); right >= box->width())
            report(box, box->title(), QStringLiteral("its title ends at %1").arg(right));
    }
    return clipped;
}

}  // namespace test
