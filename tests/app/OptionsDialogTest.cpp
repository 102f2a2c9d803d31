// The settings dialog: what OK writes back, what acts at once, and the
// pages a product shows.
#include "app/ConfigManager.h"
#include "app/Product.h"
#include "app/Prompt.h"
#include "app/WinOptions.h"
#include "coords/CoordManager.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

namespace {

class RecordingOptionsPorts : public OptionsPorts {
public:
    QList<int> previews;
    int projectFlagCleared = 0;
    int cloudSwitchedOff = 0;
    int loginResult = 0;
    P3D eye{1, 2, 3}, poi{4, 5, 6}, up{0, 0, 1};
    P3D position2D{100, 200, 5000};

    void previewFieldOfView(int degrees) override { previews << degrees; }
    bool camera3D(P3D& e, P3D& p, P3D& u) override {
        e = eye, p = poi, u = up;
        return true;
    }
    bool cameraPosition2D(P3D& p) override {
        p = position2D;
        return true;
    }
    void clearProjectFolderFlag() override { ++projectFlagCleared; }
    void switchOffCloudConnection() override { ++cloudSwitchedOff; }
    int execCloudLogin() override {
        ConfigManager::instance()->setCloudEmail("neu@example.org");
        return loginResult;
    }
};

class OptionsDialog : public ::testing::Test {
protected:
    void SetUp() override { useProduct("<MODE3D>True</MODE3D><SHOWHEIGHTIN2D>True</SHOWHEIGHTIN2D>"); }
    void TearDown() override {
        dialog.reset();
        Product::setCurrent(previous);
    }

    void useProduct(const std::string& keys) {
        apptest::writeArchive(ws.file("Product.xml.blob"), "Product.xml", apptest::productXml(keys));
        product = std::make_unique<Product>();
        ASSERT_TRUE(product->loadProductDescription()) << Product::lastError().toStdString();
        if (!previousSet) previous = Product::current(), previousSet = true;
        Product::setCurrent(product.get());
    }

    WinOptions& open() {
        dialog = std::make_unique<WinOptions>(nullptr, &ports);
        dialog->show();
        return *dialog;
    }

    ConfigManager& c = *ConfigManager::instance();
    apptest::Workspace ws;
    std::unique_ptr<Product> product;
    Product* previous = nullptr;
    bool previousSet = false;
    RecordingOptionsPorts ports;
    RecordingPrompt prompt;
    std::unique_ptr<WinOptions> dialog;
};

TEST_F(OptionsDialog, TypedValuesAreClampedAndCountWithoutReturn) {
    const struct {
        const char* scale;
        const char* angle;
        int scaleZ, fov;
    } cases[] = {{"0", "5", 1, 10}, {"9999", "90", 2000, 80}, {"150", "33", 150, 33}};
    for (const auto& t : cases) {
        WinOptions& d = open();
        d.txtScale->setText(t.scale);
        d.txtCamAngle->setText(t.angle);
        d.btOK->click();
        EXPECT_EQ(c.getScaleZ(), t.scaleZ) << t.scale;
        EXPECT_EQ(c.getFieldOfView(), t.fov) << t.angle;
        EXPECT_FALSE(d.isVisible());
    }
}

TEST_F(OptionsDialog, StoredZerosShowAtTheSliderMinimumAndPreviewIt) {
    c.setFieldOfView(0);
    c.setScaleZ(0);
    WinOptions& d = open();
    EXPECT_EQ(d.slCamAngle->value(), 10);
    EXPECT_EQ(d.txtCamAngle->text(), "0");
    EXPECT_EQ(d.slScale->value(), 1);
    ASSERT_FALSE(ports.previews.isEmpty());
    EXPECT_EQ(ports.previews.last(), 10);
    d.btOK->click();
    EXPECT_EQ(c.getFieldOfView(), 10);
    EXPECT_EQ(c.getScaleZ(), 1);
}

TEST_F(OptionsDialog, PagesFollowTheProduct) {
    WinOptions& d = open();
    EXPECT_GE(d.tabOptions->indexOf(d.tab3DView), 0);
    EXPECT_LT(d.tabOptions->indexOf(d.tabInternet), 0);  // never shown
    EXPECT_TRUE(d.groupPhotolayer->isHidden());
    EXPECT_TRUE(d.groupBox37->isHidden());  // fewer than two languages
    EXPECT_EQ(d.tabOptions->currentWidget(), d.tab2DView);

    useProduct("<MODE3D>False</MODE3D><SHOWHEIGHTIN2D>False</SHOWHEIGHTIN2D>");
    WinOptions& flat = open();
    EXPECT_LT(flat.tabOptions->indexOf(flat.tab3DView), 0);
    for (QWidget* w : {static_cast<QWidget*>(flat.cbLink2D3D), static_cast<QWidget*>(flat.check3DPosin2D),
                       static_cast<QWidget*>(flat.groupBox13), static_cast<QWidget*>(flat.groupBox14),
                       static_cast<QWidget*>(flat.cbElevation)})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_EQ(flat.tabOptions->currentWidget(), flat.tab2DView);
    flat.slotSwitchProduct();  // to another product without 3D: nothing moves
    EXPECT_EQ(flat.tabOptions->currentWidget(), flat.tab2DView);

    useProduct("<MODE3D>True</MODE3D>");
    flat.slotSwitchProduct();
    EXPECT_EQ(flat.tabOptions->indexOf(flat.tab3DView), 1);
    EXPECT_EQ(flat.tabOptions->tabText(1), "3D-Ansicht");
    EXPECT_FALSE(flat.groupBox13->isHidden());
}

TEST_F(OptionsDialog, ProxyValuesPassThroughTheHiddenPage) {
    c.setProxyType(2);
    c.setProxyHostName("proxy.intern");
    c.setProxyPort(3128);
    WinOptions& d = open();
    d.btOK->click();
    EXPECT_EQ(c.getProxyType(), 2);
    EXPECT_EQ(c.getProxyHostName(), "proxy.intern");
    EXPECT_EQ(c.getProxyPort(), 3128);

    // Type 2 with a new host and port, then type 0: the entered values stay.
    WinOptions& e = open();
    e.leProxyHostname->setText("neu.intern");
    e.leProxyPort->setText("8080x");
    e.cbProxyType->setCurrentIndex(0);
    e.slotProxyTypeSelection(0);
    EXPECT_FALSE(e.leProxyHostname->isEnabled());
    e.btOK->click();
    EXPECT_EQ(c.getProxyType(), 0);
    EXPECT_EQ(c.getProxyHostName(), "neu.intern");
    EXPECT_EQ(c.getProxyPort(), 8080);
    EXPECT_EQ(WinOptions::leadingInt("x80"), 0);
}

TEST_F(OptionsDialog, CheckBoxesFoldersAndTheProjectFlag) {
    WinOptions& d = open();
    d.checkNoStatus->setChecked(true);
    d.txtProjectDir->setText(ws.path() + "/Projekte");
    d.btOK->click();
    EXPECT_FALSE(c.getMap2DShowState());
    EXPECT_EQ(ports.projectFlagCleared, 1);

    WinOptions& e = open();
    e.txtProjectDir->clear();
    e.btOK->click();
    EXPECT_EQ(c.getProjectDir(), product->getProjectBase());  // stored empty
    EXPECT_EQ(e.txtProjectDir->text(), c.getProjectDir());    // the product's base again
    EXPECT_EQ(ports.projectFlagCleared, 1);                   // not cleared this time

    prompt.answerFiles({ws.path() + "/Import"});
    e.btChooseImportDir->click();
    EXPECT_EQ(e.txtImportDir->text(), ws.path() + "/Import");
    ASSERT_FALSE(prompt.boxes().isEmpty());
    EXPECT_EQ(prompt.boxes().last().title, "Bitte wählen Sie ein Importverzeichnis aus:");
    e.btChooseExportDir->click();  // cancelled: unchanged
    EXPECT_EQ(e.txtExportDir->text(), c.getExportDir());
}

TEST_F(OptionsDialog, GridColourReachesTheSettingsOnlyThroughOk) {
    c.setGridColor(QColor(10, 20, 30));
    WinOptions& d = open();
    d.btChangeGridColor->click();  // cancelled
    d.btCancel->click();
    EXPECT_EQ(c.getGridColor(), QColor(10, 20, 30));
    WinOptions& e = open();
    prompt.answerColor(QColor(200, 100, 50));
    e.btChangeGridColor->click();
    e.btCancel->click();
    EXPECT_EQ(c.getGridColor(), QColor(10, 20, 30));
    WinOptions& f = open();
    prompt.answerColor(QColor(200, 100, 50));
    f.btChangeGridColor->click();
    f.btOK->click();
    EXPECT_EQ(c.getGridColor(), QColor(200, 100, 50));
}

TEST_F(OptionsDialog, StartViewButtonsStoreTheCamerasAndCloseLikeOk) {
    WinOptions& d = open();
    d.txtScale->setText("300");
    d.btStartPos->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(c.getStartEye().x, 1);
    EXPECT_EQ(c.getStartPoi().y, 5);
    EXPECT_EQ(c.getStartUp().z, 1);
    EXPECT_EQ(c.getScaleZ(), 300);  // the other pages were applied too

    CoordManager::instance()->origin2D = P2D(3500000, 5500000);
    WinOptions& e = open();
    e.btStartPos2D->click();
    EXPECT_EQ(c.getStartView2D().x, 3500100);
    EXPECT_EQ(c.getStartView2D().y, 5500200);
    EXPECT_EQ(c.getStartView2D().z, 5000);
    CoordManager::instance()->origin2D = P2D(0, 0);
}

TEST_F(OptionsDialog, ImmediateActions) {
    c.setPhotoLayerCacheDir(QString());
    c.setChanged(false);
    WinOptions& d = open();
    EXPECT_TRUE(c.getPhotoLayerCacheDir().endsWith("PreviewCache"));
    EXPECT_TRUE(c.isChanged());

    // Moving the angle previews it; Cancel keeps the preview, not the value.
    const int stored = c.getFieldOfView();
    d.slCamAngle->setValue(stored == 60 ? 61 : 60);
    EXPECT_EQ(ports.previews.last(), d.slCamAngle->value());
    d.btCancel->click();
    EXPECT_EQ(c.getFieldOfView(), stored);

    // A rejected login dialog restores the stored login.
    c.setCloudEmail("alt@example.org");
    WinOptions& e = open();
    e.btnChangeCloudLogin->click();
    EXPECT_EQ(c.getCloudEmail(), "alt@example.org");
    EXPECT_EQ(ports.cloudSwitchedOff, 1);
    ports.loginResult = QDialog::Accepted;
    e.btnChangeCloudLogin->click();
    EXPECT_EQ(c.getCloudEmail(), "neu@example.org");
    e.btnRemoveCloudLogin->click();
    EXPECT_TRUE(c.getCloudEmail().isEmpty());

    c.setChanged(false);
    e.cbCloudAutoLogin->click();
    EXPECT_EQ(c.getCloudAutoLogin(), e.cbCloudAutoLogin->isChecked());
    EXPECT_TRUE(c.isChanged());
}

}  // namespace
