/*
 * Provides ribbon buttons that size themselves by their label, a group box that turns flat under
 * the mouse, and a link that keeps a button and an action in the same checked state. A button
 * keeps its full text and wanted width apart from the label on display, so it can shorten the
 * label when squeezed and restore it later. The same full text feeds the heading of its tooltip.
 */
#include "gui/KorvanGUI/RibbonWidgets.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QShortcut>
#include <QToolTip>

namespace {

const QString kShortText = QStringLiteral("...\n");

}  // namespace

LCButton::LCButton(QWidget* parent) : QToolButton(parent) { setToolButtonStyle(Qt::ToolButtonTextUnderIcon); }

// The base setText is not virtual, so a call through a base pointer would leave fullText_ and
// width_ stale. The width is measured with the font set at this moment.
void LCButton::setText(const QString& text) {
    QToolButton::setText(text);
    fullText_ = text;
    shortened_ = false;
    const QFontMetrics fm(font());
    int w = 0;
    const qsizetype br = text.indexOf(QLatin1Char('\n'));
    if (br >= 0)
        w = std::max(fm.horizontalAdvance(text.left(br)), fm.horizontalAdvance(text.mid(br + 1)));
    else
        w = fm.horizontalAdvance(text);
    // Text of 20 pixels gives the minimum of 44, text of 60 gives 72.
    width_ = w < 32 ? 44 : w + 12;
}

void LCButton::setShortcut(const QKeySequence& key) {
    if (!shortcut_) {
        shortcut_ = new QShortcut(key, window());
        shortcut_->setContext(Qt::ApplicationShortcut);
        connect(shortcut_, &QShortcut::activated, this, &LCButton::slotKeyTriggered);
        // Also connected so that the key still works when another shortcut shares it.
        connect(shortcut_, &QShortcut::activatedAmbiguously, this, &LCButton::slotKeyTriggered);
    } else {
        shortcut_->setKey(key);
    }
}

void LCButton::slotKeyTriggered() {
    if (isCheckable()) {
        if (!isEnabled()) return;
        toggle();
    }
    // toggle() emits toggled but not clicked, so clicked is emitted by hand.
    emit clicked(false);
}

QSize LCButton::sizeHint() const {
    const QSize base = QToolButton::sizeHint();
    return width_ > 0 ? QSize(width_, base.height()) : base;
}

QString LCButton::germanKeyText(const QKeySequence& key) {
    QString k = key.toString(QKeySequence::PortableText);
    // The order of replacements matters: AltGr must be formed before Ctrl is translated, and a
    // plus or minus key named before the separators are rewritten. "Ctrl++" becomes "Strg++", then
    // "Strg+Plus", and is shown as <Strg>+<Plus>. The brackets are escaped because the tooltip is
    // rich text.
    for (const char* altGr : {"Ctrl+Alt", "Strg+Alt", "Alt+Ctrl", "Alt+Strg"})
        k.replace(QLatin1String(altGr), QStringLiteral("AltGr"));
    static const std::pair<const char*, const char*> kNames[] = {
        {"Ctrl", "Strg"},       {"Shift", "Umschalt"}, {"Return", "Eingabetaste"},
        {"Space", "Leertaste"}, {"Home", "Pos1"},      {"End", "Ende"},
        {"Del", "Entf"},        {"++", "+Plus"},       {"+-", "+Minus"},
    };
    for (const auto& [from, to] : kNames) k.replace(QLatin1String(from), QString::fromUtf8(to));
    k.replace(QStringLiteral("+."), tr("+Punkt"));
    k.replace(QStringLiteral("+,"), QStringLiteral("+Komma"));
    k.replace(QStringLiteral("+"), QStringLiteral("&gt;+&lt;"));
    return QStringLiteral("&lt;") + k + QStringLiteral("&gt;");
}

QString LCButton::headingOf(const QString& text) {
    QString h = text;
    // A hyphen at a line break is dropped unless a capital follows: "Ein-\nstellung" becomes
    // "Einstellung", while "GPS-\nDaten" becomes "GPS-Daten". Both hyphen rules must run before
    // the remaining breaks turn into spaces.
    static const QRegularExpression joined(QStringLiteral("-\n(?![A-ZÄÖÜ])"));
    h.remove(joined);
    h.replace(QStringLiteral("-\n"), QStringLiteral("-"));
    h.replace(QLatin1Char('\n'), QLatin1Char(' '));
    h.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return h;
}

QString LCButton::toolTipText() const {
    QString heading = fullTitle_.isEmpty() ? headingOf(fullText_) : fullTitle_;
    heading = QStringLiteral("<B>") + heading + QStringLiteral("</B><BR>");
    if (shortcut_) {
        const QString keyLine =
            tr("Schnelltaste: %1")
                .arg(QStringLiteral("<B>%1</B><BR><BR>").arg(germanKeyText(shortcut_->key())));
        heading = keyLine + heading;
    }
    const QString own = toolTip();
    const qsizetype body = own.indexOf(QStringLiteral("<body "));
    // In a tooltip that is a whole HTML document, the heading has to go inside the body, right
    // after its opening tag.
    if (body >= 0) {
        const qsizetype close = own.indexOf(QLatin1Char('>'), body);
        if (close >= 0) return own.left(close + 1) + heading + own.mid(close + 1);
    }
    return heading + QStringLiteral("<BR>") + own;
}

bool LCButton::event(QEvent* e) {
    if (e->type() == QEvent::Resize) {
        // With width_ 72 the label is shortened at 63 pixels and restored at 64. The base setText
        // is used so that fullText_ and width_, and with them the size hint, keep the full label's
        // values.
        if (width() < width_ - 8 && !shortened_) {
            QToolButton::setText(kShortText);
            shortened_ = true;
        } else if (width() >= width_ - 8 && shortened_) {
            QToolButton::setText(fullText_);
            shortened_ = false;
        }
    } else if (e->type() == QEvent::ToolTip) {
        if (QWidget* parent = parentWidget())
            QToolTip::showText(parent->mapToGlobal(QPoint(x(), y() + height() + 10)), toolTipText(), this);
        return true;
    }
    return QToolButton::event(e);
}

void LCButton::keyPressEvent(QKeyEvent* e) {
    // Enter on the keypad carries KeypadModifier, so that modifier is allowed; with others, such
    // as Ctrl, the key goes to the base class.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & ~Qt::KeypadModifier)) {
        e->accept();
        click();
        return;
    }
    QToolButton::keyPressEvent(e);
}

LCGroup::LCGroup(QWidget* parent) : QGroupBox(parent) {
    setAttribute(Qt::WA_MouseTracking);
    setAttribute(Qt::WA_Hover);
}

LCGroup::LCGroup(const QString& title, QWidget* parent) : QGroupBox(title, parent) {
    setAttribute(Qt::WA_MouseTracking);
    setAttribute(Qt::WA_Hover);
}

void LCGroup::enterEvent(QEnterEvent* event) {
    setFlat(true);
    QGroupBox::enterEvent(event);
}

void LCGroup::leaveEvent(QEvent* event) {
    setFlat(false);
    QGroupBox::leaveEvent(event);
}

// The link has no parent, so its creator must delete it, and button and action must exist as long
// as it does.
Link2ToggleAction::Link2ToggleAction(QAbstractButton* button, QAction* action)
    : QObject(nullptr), button_(button), action_(action) {
    connect(button_, &QAbstractButton::toggled, this, &Link2ToggleAction::slotButtonToggled);
    connect(action_, &QAction::toggled, this, &Link2ToggleAction::slotActionToggled);
}

void Link2ToggleAction::slotButtonToggled(bool checked) { action_->setChecked(checked); }

// A change that began at the button finds both sides equal here and ends without signals;
// sigToggled and sigChanged thus report changes coming from the action.
void Link2ToggleAction::slotActionToggled(bool checked) {
    if (button_->isEnabled()) {
        if (button_->isChecked() != checked) {
            button_->setChecked(checked);
            emit sigToggled(checked);
            emit sigChanged();
        }
    } else if (button_->isChecked() != checked) {
        // A disabled button wins: the action is set back to its state, and the nested call then
        // finds both equal and stops.
        action_->setChecked(button_->isChecked());
    }
}
