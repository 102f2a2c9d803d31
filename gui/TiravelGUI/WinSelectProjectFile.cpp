/*
 * Offers the project files of the installation and of the regions' data folders in a tree, with a
 * preview page beside it. fillTree() builds the tree anew, and each item carries its own path and
 * the base folder against which its page link is resolved. Selecting an item reads the link out of
 * the project file, and the open button is enabled only if that page could be loaded. Opening
 * hands the path to the main window, and the dialog closes only when the project was loaded.
 */
#include "gui/TiravelGUI/WinSelectProjectFile.h"

#include "app/Product.h"
#include "app/Prompt.h"
#include "app/VersionControl.h"
#include "gui/TiravelGUI/WinBrevant.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTextDocument>
#include <QUrl>

namespace {

const QString kTourFolder = QStringLiteral("Projekte/Touren");
// Folder trees deeper than this are not walked (and links to folders are
// not followed), so a looping folder link cannot hang the dialog.
constexpr int kMaxDepth = 16;

QString withSlashes(QString path) { return path.replace(QLatin1Char('\\'), QLatin1Char('/')); }

// Counts the item itself: a top-level item has depth 1, null has 0.
int depthOf(const QTreeWidgetItem* item) {
    int depth = 0;
    for (; item; item = item->parent()) ++depth;
    return depth;
}

}  // namespace

// --- TreeWidgetItemProject ---------------------------------------------------------

void TreeWidgetItemProject::updateIcon(bool expanded) {
    // Reads path_, so setPath() has to come first. Items that are not folders keep their icon.
    if (QFileInfo(path_).isDir())
        setIcon(0, QIcon(expanded ? QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/ordner16px.png")
                                  : QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/ordner_zu16px.png")));
    setExpanded(expanded);
}

// --- ProjectBrowser ------------------------------------------------------------------

ProjectBrowser::ProjectBrowser(QWidget* parent) : QWidget(parent) {}

// Defined here because the unique_ptr needs the complete QTextDocument type to delete it.
ProjectBrowser::~ProjectBrowser() = default;

// Loads a page into a new document and returns whether its file could be read. On failure the
// preview is blank, which slotItemSelectionChanged() uses to clear it.
bool ProjectBrowser::loadPage(const QString& baseFolder, const QString& page) {
    document_.reset();
    baseFolder_ = baseFolder;
    // Brings the link into one form: with the base folder C:/Tour, ".\html\a.htm" becomes
    // "./html/a.htm", then "html/a.htm" and at last "C:/Tour/html/a.htm". Absolute paths stay, and
    // an empty link stays empty and fails the test below.
    pagePath_ = withSlashes(page);
    if (pagePath_.startsWith(QLatin1String("./"))) pagePath_ = pagePath_.mid(2);
    if (!pagePath_.isEmpty() && QDir::isRelativePath(pagePath_))
        pagePath_ = withSlashes(baseFolder) + QLatin1Char('/') + pagePath_;

    document_ = std::make_unique<QTextDocument>();
    const Product* product = Product::current();
    const int height = product && product->isGlidoraLite() ? 800 : 1800;
    resize(600, height);
    QFile file(pagePath_);
    // The size is tested before the file is opened, so a page above the limit is never read into
    // memory.
    const bool ok = !pagePath_.isEmpty() && QFileInfo(pagePath_).isFile() && file.size() <= kMaxPageBytes &&
                    file.open(QIODevice::ReadOnly);
    // Pictures and links of the page resolve in the page's folder.
    document_->setBaseUrl(QUrl::fromLocalFile(QFileInfo(pagePath_).absolutePath() + QLatin1Char('/')));
    document_->setHtml(ok ? QString::fromLatin1(file.readAll()) : QString());
    document_->setDefaultFont(font());
    document_->setPageSize(QSizeF(600, height));
    // Also drops the page height set just before, so the text flows as one column without page
    // breaks.
    document_->setTextWidth(600);
    update();
    return ok;
}

void ProjectBrowser::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // There is no document until the first loadPage(); just the white ground is painted then.
    if (document_) document_->drawContents(&painter, QRectF(rect()));
}

// --- WinSelectProjectFile --------------------------------------------------------------

WinSelectProjectFile::WinSelectProjectFile(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
    setupUi(this);
    connect(pbOpen, &QPushButton::clicked, this, &WinSelectProjectFile::slotOpen);
    connect(twProjectTree, &QTreeWidget::itemDoubleClicked, this, &WinSelectProjectFile::slotOpen);
    connect(twProjectTree, &QTreeWidget::itemSelectionChanged, this,
            &WinSelectProjectFile::slotItemSelectionChanged);
    auto* layout = new QGridLayout(frBrowser);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* scroll = new QScrollArea(frBrowser);
    layout->addWidget(scroll);
    browser_ = new ProjectBrowser;
    browser_->resize(frBrowser->contentsRect().size());
    // The scroll area takes ownership and puts the browser below its viewport;
    // slotItemSelectionChanged() counts on this nesting.
    scroll->setWidget(browser_);
}

void WinSelectProjectFile::fillTree() {
    // slotOpen() leaves the dialog disabled after a successful load, so a further run has to
    // enable it again.
    setEnabled(true);
    twProjectTree->clear();
    const QString root = withSlashes(VersionControl::instance()->findProductByGlobalName());
    auto* rootItem = new TreeWidgetItemProject(twProjectTree);
    rootItem->setText(0, root.section(QLatin1Char('/'), -1));
    rootItem->setPath(root);
    rootItem->setBaseFolder(root);
    rootItem->updateIcon(true);
    // Only the tour folder below the root is searched, but the root stays the base folder for the
    // links in the projects.
    populateTree(rootItem, kTourFolder, root);

    QStringList dataFolders;
    if (const Product* p = Product::current())
        for (const RegionEntry& e : p->getRegions())
            if (e.present && !e.dataFolder.isEmpty() && !dataFolders.contains(e.dataFolder))
                dataFolders << e.dataFolder;
    // Regions may share a data folder; the list built above holds each folder once, so it appears
    // once in the tree.
    for (const QString& folder : std::as_const(dataFolders)) {
        auto* item = new TreeWidgetItemProject(twProjectTree);
        item->setText(0, folder);
        item->setPath(folder);
        item->setBaseFolder(folder);
        item->updateIcon(true);
        populateTree(item, kTourFolder, folder);
    }
    pbOpen->setEnabled(false);
}

int WinSelectProjectFile::browseProjects() {
    fillTree();
    return Prompt::exec(*this);
}

// Adds the subfolders and project files of one folder below parent and calls itself for each
// subfolder. The first call gives a path relative to baseFolder; the deeper ones pass the folder
// already joined, and an absolute one is used as it is.
void WinSelectProjectFile::populateTree(TreeWidgetItemProject* parent, const QString& relativePath,
                                        const QString& baseFolder) {
    const QString rel = withSlashes(relativePath);
    const QString folder = QDir::isAbsolutePath(rel) ? rel : withSlashes(baseFolder) + QLatin1Char('/') + rel;
    const QDir dir(folder);
    // A parent at depth 16 is still filled, one at depth 17 is not. A missing folder simply adds
    // nothing.
    if (!dir.exists() || depthOf(parent) > kMaxDepth) return;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllDirs | QDir::Files | QDir::Drives | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const bool isFolder = entry.isDir();
        if (isFolder && entry.isSymLink()) continue;
        // completeSuffix() is everything after the first dot: "tour.vxt" is listed, "tour.a.vxt"
        // is passed over.
        if (!isFolder && entry.completeSuffix() != QLatin1String("vxt")) continue;
        auto* item = parent ? new TreeWidgetItemProject(parent) : new TreeWidgetItemProject(twProjectTree);
        item->setText(0, entry.fileName());
        item->setPath(entry.absoluteFilePath());
        item->setBaseFolder(baseFolder);
        if (isFolder) {
            item->updateIcon(false);
            populateTree(item, folder + QLatin1Char('/') + entry.fileName(), baseFolder);
        } else {
            item->setIcon(0, QIcon(QStringLiteral(":/Tiravel_Icons/Tiravel_Icons/file.bmp")));
        }
    }
}

void WinSelectProjectFile::slotItemSelectionChanged() {
    // Off first, so that each way out below leaves the button disabled unless a page was loaded.
    pbOpen->setEnabled(false);
    auto* item = static_cast<TreeWidgetItemProject*>(twProjectTree->currentItem());
    if (!item) return;
    QFile file(item->path());
    QString link;
    bool found = false;
    if (QFileInfo(item->path()).isFile() && file.size() <= kMaxProjectBytes &&
        file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll();
        const qsizetype from = text.indexOf("<Link>");
        const qsizetype to = text.indexOf("</Link>");
        // 6 is the length of "<Link>". In "<Link>a.htm</Link>" from is 0 and to is 11, so 5
        // characters from position 6 give "a.htm". An end tag before the start tag is rejected; an
        // empty link counts as found, but its page fails to load.
        if (from >= 0 && to >= from + 6) {
            link = QString::fromLatin1(text.mid(from + 6, to - from - 6));
            found = true;
        }
    }
    // If a link was found but its page failed, loadPage() has already blanked the preview. Without
    // a link, as for a folder, the empty call does so.
    if (found && browser_->loadPage(item->baseFolder(), link))
        pbOpen->setEnabled(true);
    else if (!found)
        browser_->loadPage(QString(), QString());
    // The browser's parent is the viewport, and the viewport's parent is the scroll area; it goes
    // back to the top for the new page.
    if (auto* scroll = qobject_cast<QScrollArea*>(browser_->parentWidget()->parentWidget()))
        scroll->ensureVisible(0, 0, 50, 50);
}

void WinSelectProjectFile::slotOpen() {
    auto* item = static_cast<TreeWidgetItemProject*>(twProjectTree->currentItem());
    // A double click comes here without passing the open button, so the item is tested again; for
    // a folder nothing is opened.
    if (!item || !QFileInfo(item->path()).isFile()) return;
    WinBrevant* window = WinBrevant::instance();
    if (!window) return;
    // Keeps the user from starting a second load while loadProject() runs. After a failure the
    // dialog is enabled again and stays open for another choice.
    setEnabled(false);
    if (window->loadProject(item->path())) {
        accept();
        return;
    }
    setEnabled(true);
}
