#pragma once
// The one table of the main window's commands: the ribbon tabs, their groups
// and buttons, the form's actions and the tool-box pages. The form builds and
// translates itself from it, the main window connects the buttons and actions
// by it, and the tests walk it.

#include <span>

namespace ribbon {

// Button flags.
constexpr unsigned Checkable = 1u << 0;  // a toggle button (also of actions)
constexpr unsigned Checked = 1u << 1;    // checked after set-up
constexpr unsigned Exclusive = 1u << 2;  // auto-exclusive with the group's other toggles
constexpr unsigned Popup = 1u << 3;      // instant pop-up mode without arrow
constexpr unsigned Menu = 1u << 4;       // the main window gives it a drop-down menu
// Action flags.
constexpr unsigned AppShortcut = 1u << 5;  // shortcut context application-wide

enum class ActionSignal { None, Activated, Triggered };

struct RibbonTab {
    const char* page;   // object name of the tab page
    const char* title;  // translated title
    int spacer;         // width hint of the closing spacer
};

struct RibbonGroup {
    int tab;
    const char* name;
    const char* title;
};

struct RibbonButton {
    const char* group;
    const char* name;
    const char* text;  // "\n" breaks the two lines
    const char* slot;  // "slot_x()" or "slot_x(bool)"; null: not connected
    unsigned flags;
    const char* key;        // the button's own shortcut, or null
    const char* icon;       // resource path, or null
    const char* fullTitle;  // tooltip heading, or null
    const char* tooltip;
};

struct FormAction {
    const char* name;
    const char* text;      // null: not set
    const char* iconText;  // null: not set
    const char* toolTip;   // null: not set
    const char* key;       // null: none
    unsigned flags;        // Checkable, AppShortcut
    const char* icon;      // resource path, or null
    ActionSignal signal;   // what the main window connects
    const char* slot;      // the main window's slot name (no arguments list)
    const char* whatsThis;
};

struct ToolBoxPage {
    const char* name;
    const char* title;
    const char* icon;
};

std::span<const RibbonTab> tabs();
std::span<const RibbonGroup> groups();
std::span<const RibbonButton> buttons();
std::span<const FormAction> actions();
std::span<const ToolBoxPage> toolBoxPages();

}  // namespace ribbon
