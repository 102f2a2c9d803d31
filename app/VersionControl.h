#pragma once
// The installed products and the current one. At start-up loadProductList
// reads "ProductsList.xml", finds each listed product's installation folder
// in the registry, loads the products whose data version fits this software,
// merges the regions of compatible products and makes current the product
// installed in the folder the program was started from. selectProduct later
// switches products (asking for a data disc where needed), and every
// activation sets up the online map service, its live maps and the
// border-file updates.
//
// VersionControl is itself a Product: the current product is copied into
// it, and Product::current() is this object once a product is active.
//
//   VersionControl* vc = VersionControl::instance();
//   vc->clearError();
//   if (!vc->loadProductList("ProductsList.xml")) fail(vc->takeError());
//   connect(vc, &VersionControl::sigSwitchProduct, window, &Window::slotSwitchProduct);
//   vc->selectProduct(index);
//
// GUI thread only.

#include "app/FileUpdateManager.h"
#include "app/Product.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class MapTileService;
class Viewer2DPort;

// One entry of the product list with the folder the registry names for it.
struct ProductListEntry {
    QString name;
    QString registryPath;
    QString installDir;
};

class VersionControl : public QObject, public Product {
    Q_OBJECT

public:
    static VersionControl* instance();

    // The program uses instance(); separate objects serve tests and tools.
    VersionControl();
    ~VersionControl() override;
    VersionControl(const VersionControl&) = delete;
    VersionControl& operator=(const VersionControl&) = delete;

    // Reads the product list (relative names below the working folder) and
    // selects the product installed in the working folder. False with a
    // pending error text when no product of that folder could be selected.
    bool loadProductList(const char* fileName);
    void clearError();
    void setError(const QString& text);
    // The pending error text once; empty afterwards and without error.
    QString takeError();

    using Product::getProduct;  // the current product's key
    int getNumProducts() const { return static_cast<int>(products.size()); }
    // Null for an index outside the list.
    Product* getProduct(int index) const;
    // PRODNAME of the product; empty for an index outside the list.
    QString getProductName(int index) const;
    // The index of the first product with that PRODUCT key; -1 for an empty
    // key or none.
    int indexOfProduct(const QString& productKey) const;
    int currentIndex() const { return currentIndex_; }
    const std::vector<ProductListEntry>& getEntries() const { return entries; }

    // Switches to product `index`: nothing for an unknown index or the
    // current product; while its data disc is missing the user is asked to
    // insert it (Cancel leaves everything as it was). Emits
    // sigPreSwitchProduct before and sigSwitchProduct after the switch; the
    // user's language and vector-layer settings survive it.
    void selectProduct(int index);
    // Activates product `index` when there is one; sets the current index in
    // any case.
    void activateIndex(int index);
    // Makes the product current: its folder, data sources, online maps and
    // online heights.
    void activateProduct(Product* product);
    // Enters the current product's folder and applies the product to the
    // running program.
    void enterProductFolder();
    // For compound and virtual maps: the 2D map service with the products'
    // maps and the live maps, and the border-file update run.
    void setupOnlineMaps();

    // Whether data of `dataVersion` fit software of `softwareVersion`: the
    // first parts are equal and the software's second part is not smaller,
    // or the data's first part is smaller. Parts are compared as numbers
    // when both are decimal, as text otherwise; further parts are ignored.
    static bool isDataVersionCompatible(const QString& dataVersion, const QString& softwareVersion);
    QString getSoftwareVersion() const { return softwareVersion; }
    // The about box's first text: the product's FONT_TEXT and the software
    // paragraph with version and rights holder (HTML).
    QString getAboutText() const;

    // With at least two products: the first product's GLOBALPRODUCT when
    // another product has that key; empty otherwise.
    QString getGlobalProduct() const override;
    bool hasGlobalProduct() const { return !getGlobalProduct().isEmpty(); }
    // The index of the global product; -1 when there is none.
    int getGlobalProductIndex() const;
    // The installation folder of the global product; the working folder when
    // there is none.
    QString findProductByGlobalName() const;
    int getLastRegularIndex() const { return lastRegularIndex; }
    // The folder of the product named by SELECTEDTOURSPRODUCT when one is
    // listed; the working folder otherwise.
    QString getSelectedToursFolder() const;

    // INSTDIR of the registry key, with "/" for every "\"; empty when the key
    // or the value is missing.
    static QString readInstallDir(const char* registryPath);

signals:
    void sigPreSwitchProduct();
    void sigSwitchProduct();

private:
    int currentIndex_ = -1;
    std::vector<Product*> products;
    std::vector<ProductListEntry> entries;
    QString softwareVersion = QStringLiteral("8.0.7");
    QString lastError;
    bool errorPending = false;
    int savedLanguage = 0;
    QString savedVectorSettings;
    int lastRegularIndex = 0;
};

// Told the border files an update run replaced: purges the stale cached
// tiles and has the 2D view reload.
class FileUpdateManagerUpdateCompleteVC : public FileUpdateManagerUpdateComplete {
public:
    void setMapService(std::shared_ptr<MapTileService> service) { service_ = std::move(service); }
    void setMapView(Viewer2DPort* view) { view_ = view; }
    bool updateComplete(const std::vector<std::string>& files) override;

private:
    std::shared_ptr<MapTileService> service_;
    Viewer2DPort* view_ = nullptr;
};
