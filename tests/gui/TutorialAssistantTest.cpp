#include "gui/Views/Win2D.h"
#include "gui/Views/Win3D.h"
#include "gui/TiravelGUI/WinAssistant.h"
#include "tests/gui/MainWindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// The pointer as a plain position while a test lives.
class FakePointer {
public:
    explicit FakePointer(QPoint start) : pos(start) {
        WinAssistant::setPointerAccess([this] { return pos; }, [this](const QPoint& p) { pos = p; });
    }
    ~FakePointer() { WinAssistant::setPointerAccess({}, {}); }
    QPoint pos;
};

QRect screenRectOf(QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

}  // namespace

TEST(TutorialAssistant, Identifiers) {
    test::ensureGLApplication();
    QWidget top;
    top.setObjectName("GUI_Test");
    top.setWindowTitle("Test");
    auto* ribbon = new QTabWidget(&top);
    ribbon->setObjectName("Ribbon");
    ribbon->addTab(new QWidget, "A");
    auto* page = new QWidget;
    ribbon->addTab(page, "B");
    auto* button = new QPushButton(page);
    button->setObjectName("tb_b_knopf");
    auto* tools = new QTabWidget(&top);
    for (int i = 0; i < 3; ++i) tools->addTab(new QWidget, QString::number(i));
    auto* field = new QLineEdit(tools->widget(2));
    field->setObjectName("feld");
    tools->setCurrentIndex(1);
    QAction action(&top);
    action.setObjectName("AKnopf");
    auto* unnamed = new QToolButton(&top);
    unnamed->setDefaultAction(&action);
    auto* nameless = new QWidget(&top);

    QWidget view2D;
    view2D.setObjectName("GUI_2D");
    view2D.setWindowTitle("2D-Ansicht");
    auto* inner = new QWidget(&view2D);
    QWidget noName;
    noName.setWindowTitle("Ohne Namen");
    auto* child = new QWidget(&noName);
    child->setObjectName("kind");

    const struct {
        QWidget* w;
        const QTabWidget* toolBox;
        const char* id;  // empty: none
    } cases[] = {
        {button, nullptr, "RIBBON:1/tb_b_knopf"},
        {field, tools, "TOOLS:1/feld"},  // the page shown, not the one holding it
        {field, nullptr, "GUI_Test/feld"},
        {unnamed, nullptr, "GUI_Test/AKnopf"},
        {nameless, nullptr, ""},
        {inner, nullptr, "GUI_2D"},
        {&view2D, nullptr, "GUI_2D"},
        {child, nullptr, ""},
    };
    for (const auto& c : cases) {
        QString id;
        QWidget* found = tutorialIdOf(c.w, id, c.toolBox);
        EXPECT_EQ(id, QString::fromLatin1(c.id)) << c.id;
        EXPECT_EQ(found != nullptr, *c.id != 0) << c.id;
    }
}

// Each step takes the pointer nine tenths of the way back from the target's
// centre, truncating toward zero; a move ends after its 41st step.
TEST(TutorialAssistant, StepsTowardsTheCentre) {
    test::ensureGLApplication();
    WinAssistant assistant;
    assistant.timer()->stop();
    FakePointer pointer(QPoint(1000, 0));
    PointerMove m;
    m.target = QRect(90, 40, 21, 21);  // centre (100, 50)
    EXPECT_FALSE(assistant.stepMove(m));
    EXPECT_EQ(pointer.pos, QPoint(910, 5));
    EXPECT_FALSE(assistant.stepMove(m));
    EXPECT_EQ(pointer.pos, QPoint(829, 10));
    int steps = 2;
    while (!assistant.stepMove(m)) ++steps;
    EXPECT_EQ(steps + 1, 41);

    pointer.pos = QPoint(100, 50);
    PointerMove still;
    still.target = m.target;
    for (int i = 0; i < 41; ++i) assistant.stepMove(still);
    EXPECT_EQ(pointer.pos, QPoint(100, 50));

    PointerMove done;
    done.step = 41;
    pointer.pos = QPoint(7, 7);
    EXPECT_TRUE(assistant.stepMove(done));
    done.step = -1;
    EXPECT_TRUE(assistant.stepMove(done));
    EXPECT_EQ(pointer.pos, QPoint(7, 7));
}

TEST(TutorialAssistant, PlacedBesideTheMainWindow) {
    const QRect desktop(0, 0, 1920, 1080);
    const QSize size(287, 488);
    // Room on the right: beside the window, centred on it.
    EXPECT_EQ(WinAssistant::placement(size, desktop, QRect(11, 30, 1267, 870)), QPoint(1282, 221));
    // No room: flush right, centred on the desktop.
    EXPECT_EQ(WinAssistant::placement(size, desktop, QRect(0, 0, 1700, 900)), QPoint(1628, 296));
}

using TutorialAssistantMain = test::DemoMainWindow;

TEST_F(TutorialAssistantMain, MainWindowIdentifiers) {
    auto w = makeWindow();
    QString id;
    tutorialIdOf(w->tb_file_project_open, id, w->toolBox);
    EXPECT_EQ(id, "RIBBON:0/tb_file_project_open");
    tutorialIdOf(w->tb_help_map_legend, id, w->toolBox);
    EXPECT_EQ(id, "RIBBON:6/tb_help_map_legend");
    tutorialIdOf(w->win3D(), id, w->toolBox);
    EXPECT_EQ(id, "GUI_3D");
    tutorialIdOf(w->win2D(), id, w->toolBox);
    EXPECT_EQ(id, "GUI_2D");
}

// A ribbon button on a tab not shown: one glide of 41 steps to the tab
// header, the tab is selected, then a second glide of 41 steps to the
// button, whose place is taken only then.
TEST_F(TutorialAssistantMain, TwoGlidesToAButtonOnAnotherTab) {
    auto w = makeWindow();
    w->show();
    // Controls under the pointer are found only once the window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    WinAssistant* assistant = w->assistant();
    ASSERT_NE(assistant, nullptr);
    assistant->timer()->stop();
    w->Ribbon->setCurrentIndex(1);
    FakePointer pointer(QPoint(0, 0));
    assistant->slotLinkClicked(QUrl("ID:RIBBON:0/tb_file_project_open"));
    ASSERT_EQ(assistant->moves().size(), 2);
    for (int i = 0; i < 40; ++i) assistant->slotDraw();
    EXPECT_EQ(w->Ribbon->currentIndex(), 1);
    EXPECT_EQ(assistant->moves().size(), 2);
    QTabBar* bar = w->Ribbon->tabBar();
    EXPECT_TRUE(
        QRect(bar->mapToGlobal(bar->tabRect(0).topLeft()), bar->tabRect(0).size()).contains(pointer.pos));
    assistant->slotDraw();
    EXPECT_EQ(w->Ribbon->currentIndex(), 0);
    ASSERT_EQ(assistant->moves().size(), 1);
    for (int i = 0; i < 40; ++i) assistant->slotDraw();
    EXPECT_EQ(assistant->moves().size(), 1);
    assistant->slotDraw();
    EXPECT_TRUE(assistant->moves().isEmpty());
    EXPECT_TRUE(screenRectOf(w->tb_file_project_open).contains(pointer.pos))
        << pointer.pos.x() << "," << pointer.pos.y();
    // The identifier of the control under the pointer goes to the clipboard.
    // The display is shared with the other test programs: when a window of
    // theirs covers the place, the window system answers theirs, not ours.
    QWidget* under = QApplication::widgetAt(pointer.pos);
    if (!under || under->window() != w.get()) return;
    QApplication::clipboard()->clear();
    w->slot_help_debug_tutid();
    EXPECT_EQ(QApplication::clipboard()->text(), "ID:RIBBON:0/tb_file_project_open");
}

// Links that name no control, a wrong tab or carry a ";" move nothing.
TEST_F(TutorialAssistantMain, WrongLinksMoveNothing) {
    auto w = makeWindow();
    w->show();
    // Controls under the pointer are found only once the window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    WinAssistant* assistant = w->assistant();
    assistant->timer()->stop();
    w->Ribbon->setCurrentIndex(1);
    FakePointer pointer(QPoint(3, 4));
    for (const char* link :
         {"ID:RIBBON:4/tb_file_project_open", "ID:RIBBON:0/tb_file_project_open;tb_file_software_exit",
          "ID:RIBBON:x/tb_file_project_open", "ID:nichtVorhanden", "ID:WINPROFILE/knopf", "ID:RIBBON:0/"}) {
        assistant->slotLinkClicked(QUrl(QString::fromLatin1(link)));
        EXPECT_TRUE(assistant->moves().isEmpty()) << link;
    }
    for (int i = 0; i < 100; ++i) assistant->slotDraw();
    EXPECT_EQ(pointer.pos, QPoint(3, 4));
    EXPECT_EQ(w->Ribbon->currentIndex(), 1);
}

// The 3D window while the 2D view is shown: the pointer goes to the 2D/3D
// switch first, then the view switches and the pointer goes to the 3D window.
TEST_F(TutorialAssistantMain, GuidesToTheThreeDView) {
    auto w = makeWindow();
    w->show();
    // Controls under the pointer are found only once the window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    WinAssistant* assistant = w->assistant();
    assistant->timer()->stop();
    ASSERT_TRUE(w->is2DActive());
    FakePointer pointer(QPoint(0, 0));
    assistant->slotLinkClicked(QUrl("ID:GUI_3D"));
    ASSERT_GE(assistant->moves().size(), 2);
    EXPECT_EQ(assistant->moves().last().switchView, 3);
    int draws = 0;
    while (assistant->moves().size() > 1 && draws < 1000) {
        assistant->slotDraw();
        ++draws;
    }
    EXPECT_TRUE(w->is2DActive());
    EXPECT_TRUE(screenRectOf(w->tb_look_map_switch).contains(pointer.pos));
    while (!assistant->moves().isEmpty() && draws < 1000) {
        assistant->slotDraw();
        ++draws;
    }
    EXPECT_TRUE(w->is3DActive());
    EXPECT_TRUE(screenRectOf(w->win3D()).contains(pointer.pos));
}

// The pages: "index.htm" of the tutorial folder; ordinary links change the
// page, and the history buttons follow the browser.
TEST_F(TutorialAssistantMain, PagesAndHistory) {
    const QString folder = test::DemoProduct::instance().folder();
    QString error;
    ASSERT_TRUE(demo::writeWindowFiles(folder, demo::Options(), &error)) << error.toStdString();
    auto w = makeWindow();
    w->show();
    // Controls under the pointer are found only once the window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ConfigManager::instance()->setLanguageIndex(0);
    EXPECT_EQ(WinBrevant::tutorialFolder(2, "de"), "tutorial/de");
    EXPECT_EQ(WinBrevant::tutorialFolder(1, "de"), "tutorial");
    w->tb_help_software_assist->click();
    WinAssistant* assistant = w->assistant();
    assistant->timer()->stop();
    EXPECT_TRUE(assistant->isVisible());
    EXPECT_TRUE(w->tb_help_software_assist->isChecked());
    EXPECT_TRUE(assistant->textBrowser->toPlainText().contains("Erste Schritte"));
    EXPECT_FALSE(assistant->buttonBack->isEnabled());
    assistant->slotLinkClicked(QUrl("seite2.htm"));
    EXPECT_TRUE(assistant->textBrowser->toPlainText().contains("Zweite Seite"));
    EXPECT_TRUE(assistant->buttonBack->isEnabled());
    EXPECT_FALSE(assistant->buttonFwd->isEnabled());
    assistant->buttonBack->click();
    EXPECT_TRUE(assistant->buttonFwd->isEnabled());
    EXPECT_TRUE(assistant->textBrowser->toPlainText().contains("Erste Schritte"));
    assistant->close();
    EXPECT_FALSE(w->tb_help_software_assist->isChecked());
    EXPECT_FALSE(assistant->isVisible());
}
