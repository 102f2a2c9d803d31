#include "gui/TiravelGUI/Ui_GUI_Tiravel.h"

#include "gui/TiravelGUI/RibbonTable.h"

#include <QCoreApplication>
#include <QSpacerItem>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("GUI_Tiravel", text); }

}  // namespace

// The icons, cursors and style sheet live in the gui library; a static
// library's resources are registered explicitly.
static void initGuiResources() { Q_INIT_RESOURCE(gui); }

void Ui_GUI_Tiravel::setupUi(QMainWindow* window) {
    initGuiResources();
    objects_.clear();
    if (window->objectName().isEmpty()) window->setObjectName(QStringLiteral("GUI_Tiravel"));
    window->resize(1060, 807);
    window->setMinimumSize(640, 450);
    window->setWindowIcon(QIcon());

    for (const ribbon::FormAction& a : ribbon::actions()) {
        auto* action = new QAction(window);
        action->setObjectName(QString::fromLatin1(a.name));
        action->setCheckable(a.flags & ribbon::Checkable);
        if (a.flags & ribbon::AppShortcut) action->setShortcutContext(Qt::ApplicationShortcut);
        if (a.icon) action->setIcon(QIcon(QString::fromUtf8(a.icon)));
        objects_.insert(action->objectName(), action);
    }

    layoutWidget = new QWidget(window);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    window->setCentralWidget(layoutWidget);
    verticalLayout_2 = new QVBoxLayout(layoutWidget);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    widget = new QWidget(layoutWidget);
    widget->setObjectName(QStringLiteral("widget"));
    verticalLayout = new QVBoxLayout(widget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    Ribbon = new LCRibbon(widget);
    Ribbon->setObjectName(QStringLiteral("Ribbon"));
    QSizePolicy ribbonPolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    ribbonPolicy.setHorizontalStretch(0);
    ribbonPolicy.setVerticalStretch(0);
    Ribbon->setSizePolicy(ribbonPolicy);
    Ribbon->setMinimumSize(0, 0);
    Ribbon->setIconSize(QSize(0, 0));
    Ribbon->setElideMode(Qt::ElideRight);
    Ribbon->setUsesScrollButtons(false);

    const auto tabs = ribbon::tabs();
    for (int t = 0; t < int(tabs.size()); ++t) {
        auto* page = new QWidget();
        page->setObjectName(QString::fromLatin1(tabs[t].page));
        objects_.insert(page->objectName(), page);
        auto* pageLayout = new QHBoxLayout(page);
        pageLayout->setSpacing(1);
        pageLayout->setContentsMargins(2, 2, 2, 2);
        for (const ribbon::RibbonGroup& g : ribbon::groups()) {
            if (g.tab != t) continue;
            auto* group = new LCGroup(page);
            group->setObjectName(QString::fromLatin1(g.name));
            objects_.insert(group->objectName(), group);
            const bool debug = group->objectName() == QLatin1String("groupBox_help_debug");
            auto* groupLayout = new QHBoxLayout(group);
            groupLayout->setSpacing(debug ? 2 : 1);
            groupLayout->setContentsMargins(2, 2, 2, 2);
            for (const ribbon::RibbonButton& b : ribbon::buttons()) {
                if (qstrcmp(b.group, g.name) != 0) continue;
                const QString name = QString::fromLatin1(b.name);
                if (name == QLatin1String("tb_line_points_delete"))
                    groupLayout->addItem(new QSpacerItem(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
                auto* button = new LCButton(group);
                button->setObjectName(name);
                objects_.insert(name, button);
                if (!debug) button->setIconSize(QSize(32, 32));
                if (b.icon) button->setIcon(QIcon(QString::fromUtf8(b.icon)));
                button->setCheckable(b.flags & ribbon::Checkable);
                button->setChecked(b.flags & ribbon::Checked);
                button->setAutoExclusive(b.flags & ribbon::Exclusive);
                if (b.flags & ribbon::Popup) {
                    button->setPopupMode(QToolButton::InstantPopup);
                    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
                }
                groupLayout->addWidget(button);
            }
            pageLayout->addWidget(group);
        }
        pageLayout->addItem(
            new QSpacerItem(tabs[t].spacer, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        Ribbon->addTab(page, QString());
    }
    verticalLayout->addWidget(Ribbon);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    widgetStack = new QStackedWidget(widget);
    widgetStack->setObjectName(QStringLiteral("widgetStack"));
    QSizePolicy stackPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    stackPolicy.setHorizontalStretch(100);
    stackPolicy.setVerticalStretch(0);
    widgetStack->setSizePolicy(stackPolicy);
    Fenster2D = new QWidget();
    Fenster2D->setObjectName(QStringLiteral("Fenster2D"));
    widgetStack->addWidget(Fenster2D);
    Fenster3D = new QWidget();
    Fenster3D->setObjectName(QStringLiteral("Fenster3D"));
    widgetStack->addWidget(Fenster3D);
    horizontalLayout->addWidget(widgetStack);

    resizeTools = new QPushButton(widget);
    resizeTools->setObjectName(QStringLiteral("resizeTools"));
    resizeTools->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred));
    resizeTools->setMaximumSize(8, 16777215);
    resizeTools->setCursor(QCursor(Qt::SizeHorCursor));
    resizeTools->setFocusPolicy(Qt::NoFocus);
    resizeTools->setFlat(false);
    horizontalLayout->addWidget(resizeTools);

    toolBox = new LCTabWidget(widget);
    toolBox->setObjectName(QStringLiteral("toolBox"));
    toolBox->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred));
    toolBox->setMinimumSize(200, 0);
    toolBox->setTabPosition(QTabWidget::East);
    toolBox->setIconSize(QSize(24, 24));
    // The side tabs keep their whole texts; when they do not all fit beside
    // the map, arrows scroll them.
    toolBox->setElideMode(Qt::ElideNone);
    toolBox->setUsesScrollButtons(true);
    for (const ribbon::ToolBoxPage& p : ribbon::toolBoxPages()) {
        auto* page = new QWidget();
        page->setObjectName(QString::fromLatin1(p.name));
        objects_.insert(page->objectName(), page);
        toolBox->addTab(page, QIcon(QString::fromUtf8(p.icon)), QString());
    }
    horizontalLayout->addWidget(toolBox);
    verticalLayout->addLayout(horizontalLayout, 0);
    verticalLayout_2->addWidget(widget);

    bindMembers();
    retranslateUi(window);

    Ribbon->setCurrentIndex(3);
    widgetStack->setCurrentIndex(0);
    toolBox->setCurrentIndex(4);
}

void Ui_GUI_Tiravel::retranslateUi(QMainWindow* window) {
    window->setWindowTitle(tr("VisTaro V5"));
    for (const ribbon::FormAction& a : ribbon::actions()) {
        QAction* action = formAction(QString::fromLatin1(a.name));
        if (!action) continue;
        if (a.text) action->setText(tr(a.text));
        if (a.iconText) action->setIconText(tr(a.iconText));
        if (a.toolTip) action->setToolTip(tr(a.toolTip));
        if (a.whatsThis) action->setWhatsThis(tr(a.whatsThis));
        if (a.key) action->setShortcut(QKeySequence(tr(a.key)));
    }
    for (const ribbon::RibbonGroup& g : ribbon::groups())
        if (LCGroup* group = ribbonGroup(QString::fromLatin1(g.name))) group->setTitle(tr(g.title));
    for (const ribbon::RibbonButton& b : ribbon::buttons()) {
        LCButton* button = ribbonButton(QString::fromLatin1(b.name));
        if (!button) continue;
        button->setText(tr(b.text));
        if (b.tooltip) button->setToolTip(tr(b.tooltip));
        if (b.key) button->setShortcut(QKeySequence(tr(b.key)));
        if (b.fullTitle) button->setFullTitle(tr(b.fullTitle));
    }
    for (const ribbon::RibbonTab& t : ribbon::tabs())
        Ribbon->setTabText(Ribbon->indexOf(formPage(QString::fromLatin1(t.page))), tr(t.title));
    for (const ribbon::ToolBoxPage& p : ribbon::toolBoxPages())
        toolBox->setTabText(toolBox->indexOf(formPage(QString::fromLatin1(p.name))), tr(p.title));
    resizeTools->setText(QString());
}

LCButton* Ui_GUI_Tiravel::ribbonButton(const QString& name) const {
    return qobject_cast<LCButton*>(objects_.value(name));
}

LCGroup* Ui_GUI_Tiravel::ribbonGroup(const QString& name) const {
    return qobject_cast<LCGroup*>(objects_.value(name));
}

QAction* Ui_GUI_Tiravel::formAction(const QString& name) const {
    return qobject_cast<QAction*>(objects_.value(name));
}

QWidget* Ui_GUI_Tiravel::formPage(const QString& name) const {
    return qobject_cast<QWidget*>(objects_.value(name));
}

// Every form object is also a member under its object name.
void Ui_GUI_Tiravel::bindMembers() {
    auto bind = [this]<typename T>(T*& member, const char* name) {
        member = qobject_cast<T*>(objects_.value(QString::fromLatin1(name)));
        Q_ASSERT(member);
    };
#define bind(member) bind(member, #member)
    bind(ASearch);
    bind(AHelp);
    bind(A3D);
    bind(A2D);
    bind(AObject);
    bind(AOptions);
    bind(AGPS);
    bind(ASmartmap);
    bind(ASaveWins);
    bind(ALoadWins);
    bind(ANormWins);
    bind(AAbout);
    bind(AHelpSearch);
    bind(loadProject_Action);
    bind(saveProject_Action);
    bind(saveProjectAs_Action);
    bind(closeProject_Action);
    bind(loadAddProject_Action);
    bind(newProject_Action);
    bind(fileExitAction);
    bind(LegendeAction);
    bind(AMinCamera);
    bind(AHelpProduct);
    bind(Internet_TourenportalAction);
    bind(DownloadseiteAction);
    bind(SupportUpdateAction);
    bind(ActionVelmarVantaPulsor);
    bind(fensterAction);
    bind(AVector);
    bind(extrasQVELUpdateAction);
    bind(extrasHarnickInternetAction);
    bind(HarnickFAQAction);
    bind(actionAutomatische_Fensteranordnung);
    bind(actionObjekteigenschaften);
    bind(actionProjectProperties);
    bind(actionBrowseProjects);
    bind(actionRouting);
    bind(actionDVD_aktualisieren);
    bind(AMobile);
    bind(actionAssistent);
    bind(ACopyShortcut);
    bind(ActionPavorin2);
    bind(tab_Datei);
    bind(tab_Ansicht);
    bind(tab_Orientieren);
    bind(tab_Erstellen);
    bind(tab_Linie);
    bind(tab_Transfer);
    bind(tab_Hilfe);
    bind(tab_Routing);
    bind(page_Objekte);
    bind(page_Eigenschaften);
    bind(page_Suchen);
    bind(page_SuchenV5);
    bind(page_OsmTour);
    bind(page_Routing);
    bind(page_Vektor);
    bind(page_Map);
    bind(groupBox_file_project);
    bind(groupBox_file_formats);
    bind(groupBox_file_container);
    bind(groupBox_file_collection);
    bind(groupBox_file_product);
    bind(groupBox_file_software);
    bind(groupBox_look_map);
    bind(groupBox_look_content);
    bind(groupBox_look_scale);
    bind(groupBox_look_tour);
    bind(groupBox_look_print);
    bind(groupBox_look_export);
    bind(groupBox_orient_move2d);
    bind(groupBox_orient_measure);
    bind(groupBox_orient_cam3d);
    bind(groupBox_orien_place);
    bind(groupBox_create_object);
    bind(groupBox_create_edit);
    bind(groupBox_create_special);
    bind(groupBox_line_points);
    bind(groupBox_line_attribut);
    bind(groupBox_line_edit);
    bind(groupBox_line_analyse);
    bind(groupBox_transfer_mobile);
    bind(groupBox_transfer_files);
    bind(groupBox_transfer_import);
    bind(groupBox_transfer_online);
    bind(groupBox_help_software);
    bind(groupBox_help_map);
    bind(groupBox_help_product);
    bind(groupBox_help_online);
    bind(groupBox_help_debug);
    bind(groupBox_route_type);
    bind(groupBox_route_options);
    bind(tb_file_project_new);
    bind(tb_file_project_open);
    bind(tb_file_project_add);
    bind(tb_file_project_save);
    bind(tb_file_project_saveas);
    bind(tb_file_project_last);
    bind(tb_file_project_text);
    bind(tb_file_formats_import);
    bind(tb_file_formats_export);
    bind(tb_file_container_unpack);
    bind(tb_file_container_pack);
    bind(tb_file_collection_osmlist);
    bind(tb_file_collection_open);
    bind(tb_file_product_switch);
    bind(tb_file_product_DVD);
    bind(tb_file_software_options);
    bind(tb_file_software_exit);
    bind(tb_look_map_switch);
    bind(tb_look_map_select);
    bind(tb_look_map_fullscreen);
    bind(tb_look_map_light);
    bind(tb_look_content_vector);
    bind(tb_look_content_photos);
    bind(tb_look_scale_grid);
    bind(tb_look_scale_scalebar);
    bind(tb_look_tour_profile);
    bind(tb_look_tour_flight);
    bind(tb_look_tour_dia);
    bind(tb_look_print_this);
    bind(tb_look_print_line);
    bind(tb_look_print_poster);
    bind(tb_look_export_screenshot);
    bind(tb_look_export_copy);
    bind(tb_orient_move2d_zoomin);
    bind(tb_orient_move2d_zoomout);
    bind(tb_orient_move2d_pan);
    bind(tb_orient_move2d_zoomselected);
    bind(tb_orient_measure_length);
    bind(tb_orient_measure_area);
    bind(tb_orient_cam3d_birdview);
    bind(tb_orient_cam3d_straight);
    bind(tb_orient_cam3d_left);
    bind(tb_orient_cam3d_right);
    bind(tb_orient_place_search);
    bind(tb_orient_place_home);
    bind(tb_orient_place_bookmarks);
    bind(tb_orient_place_3Dto2D);
    bind(tb_create_object_routing);
    bind(tb_create_object_line);
    bind(tb_create_object_polygon);
    bind(tb_create_object_textpoi);
    bind(tb_create_object_picpoi);
    bind(tb_create_object_marker);
    bind(tb_create_object_annotation);
    bind(tb_create_edit_undo);
    bind(tb_create_edit_delete);
    bind(tb_create_edit_duplicate);
    bind(tb_create_edit_convert);
    bind(tb_create_edit_zoom);
    bind(tb_create_special_circle);
    bind(tb_create_special_poi);
    bind(tb_line_points_start);
    bind(tb_line_points_before);
    bind(tb_line_points_after);
    bind(tb_line_points_end);
    bind(tb_line_points_delete);
    bind(tb_line_attributes_tunnel);
    bind(tb_line_attributes_deltunnel);
    bind(tb_line_attributes_addPOI);
    bind(tb_line_edit_reverse);
    bind(tb_line_edit_split);
    bind(tb_line_edit_reduce);
    bind(tb_line_edit_filter);
    bind(tb_line_edit_delheights);
    bind(tb_line_edit_raster);
    bind(tb_line_analyse_edit);
    bind(tb_line_analyse_profile);
    bind(tb_transfer_mobile_devices);
    bind(tb_transfer_mobile_devices_live);
    bind(tb_transfer_files_import);
    bind(tb_transfer_files_export);
    bind(tb_transfer_files_geopic);
    bind(tb_transfer_import_georef);
    bind(tb_transfer_online_cloud);
    bind(tb_help_software_content);
    bind(tb_help_software_assist);
    bind(tb_help_map_legend);
    bind(tb_help_product_info);
    bind(tb_help_product_tool);
    bind(tb_help_product_about);
    bind(tb_help_online_tipps);
    bind(tb_help_online_download);
    bind(tb_help_online_supportdb);
    bind(tb_help_online_booklet);
    bind(tb_help_debug_getID);
    bind(tb_help_debug_menu);
    bind(tb_route_type_pedestrian);
    bind(tb_route_type_hiking);
    bind(tb_route_type_touring);
    bind(tb_route_type_racing);
    bind(tb_route_type_mtb);
    bind(tb_route_type_car);
    bind(tb_route_option_difficulty);
    bind(tb_route_option_long_distance);
    bind(tb_route_option_traffic);
    bind(tb_route_option_only_cycleways);
    bind(tb_route_option_slope);
    bind(tb_route_option_apply);
#undef bind
}
