// Registry keys of the local settings: sub-keys in a stable order and values
// with their registry types.
#include "UtilsLib/LocalSettings.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

namespace {

// Points the settings at a temporary folder for the length of one test. The folder is shared by
// the whole process, so TearDown must reset it before the directory is removed.
class LocalSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { LocalSettings::setFolder(QString::fromStdString(dir.path())); }
    void TearDown() override { LocalSettings::setFolder(QString()); }
    test::TempDir dir;
};

// Writing a value also creates the keys above it, which makes the four names sub-keys of the root
// although each value lies one level deeper.
TEST_F(LocalSettingsTest, SubKeysInNameOrder) {
    const QString root = "SOFTWARE\\Maker\\Product";
    for (const char* sub : {"Zeta", "Glidora", "alpha", "Beta Region"})
        LocalSettings::setMachineString(root + "\\" + sub + "\\2.0", "INSTDIR", "/x");
    LocalSettings::setMachineString(root, "Value", "v");
    // The order goes by character code, so "alpha" comes after "Zeta". Only direct sub-keys are
    // listed: neither "2.0" nor the value "Value" appears.
    EXPECT_EQ(LocalSettings::machineSubKeys(root), QStringList({"Beta Region", "Glidora", "Zeta", "alpha"}));
    // Slashes work like backslashes, and one at the end does not matter.
    EXPECT_EQ(LocalSettings::machineSubKeys("SOFTWARE/Maker/Product/"), LocalSettings::machineSubKeys(root));
    EXPECT_TRUE(LocalSettings::machineKeyExists(root));
    EXPECT_TRUE(LocalSettings::machineKeyExists(root + "\\Zeta"));
    EXPECT_FALSE(LocalSettings::machineKeyExists(root + "\\Missing"));
    EXPECT_TRUE(LocalSettings::machineSubKeys(root + "\\Missing").isEmpty());
}

TEST_F(LocalSettingsTest, ValuesKeepTheirTypes) {
    const QString key = "SOFTWARE\\Maker\\Typed";
    // The names are in ascending order, as the loop below compares by position. The DWord exceeds
    // a signed 32-bit number and the QWord exceeds 32 bits, so a narrower type on the way would
    // show.
    const QList<RegistryValue> values = {
        {"", RegistryValue::String, QString("C:\\Programme\\Standard")},  // the default value
        {"A_String", RegistryValue::String, QString("C:\\Karten, Wege")},
        {"B_Expand", RegistryValue::ExpandString, QString("%APPDATA%\\x")},
        {"C_Multi", RegistryValue::MultiString, QStringList({"eins", "zwei drei", ""})},
        {"D_DWord", RegistryValue::DWord, QVariant(quint32(4000000000u))},
        {"E_QWord", RegistryValue::QWord, QVariant(quint64(1) << 40)},
        {"F_Binary", RegistryValue::Binary, QByteArray("\x00\x01:\xff", 4)},
        {"G_Empty", RegistryValue::String, QString()},
        {"H_Colon", RegistryValue::Binary, QByteArray("dword:12")},  // looks like a tag
    };
    for (const RegistryValue& v : values) LocalSettings::setMachineValue(key, v);
    const QList<RegistryValue> back = LocalSettings::machineValues(key);
    ASSERT_EQ(back.size(), values.size());
    for (int i = 0; i < values.size(); ++i) {
        EXPECT_EQ(back[i].name, values[i].name);
        EXPECT_EQ(back[i].type, values[i].type) << values[i].name.toStdString();
        EXPECT_EQ(back[i].data, values[i].data) << values[i].name.toStdString();
    }
    // The string values of a key are the plain strings only.
    EXPECT_EQ(LocalSettings::machineStrings(key), QStringList({"C:\\Programme\\Standard", "C:\\Karten, Wege", ""}));
}

TEST_F(LocalSettingsTest, OtherSettings) {
    // Asking with a default does not store it; the value is there after setValue.
    EXPECT_EQ(LocalSettings::value("Folders/CommonAppData", "/default").toString(), "/default");
    LocalSettings::setValue("Folders/CommonAppData", "/srv/common");
    EXPECT_EQ(LocalSettings::value("Folders/CommonAppData", "/default").toString(), "/srv/common");
}

}  // namespace
