// The logins' passwords and the desktop keyring, each test on a session bus
// of its own (keyring-session.sh): with gnome-keyring's Secret Service the
// password is found by secret-tool and the settings file lacks it; without a
// keyring nothing is stored. A password that an earlier version kept
// enciphered in the file moves into the keyring and leaves the file.
#include "UtilsLib/XML_File.h"
#include "app/ConfigManager.h"
#include "app/PasswordStore.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

namespace {

void ensureApplication() {
    if (QCoreApplication::instance()) return;
    static test::TempHome* home = new test::TempHome();
    (void)home;
    static int argc = 1;
    static char name[] = "test_keyring";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

// What secret-tool finds for the entry; nullopt-like empty with found=false.
struct Lookup {
    bool found = false;
    QString password;
};
Lookup secretToolLookup(const QString& key) {
    QProcess p;
    p.start(QStringLiteral("secret-tool"),
            {QStringLiteral("lookup"), QStringLiteral("user"), key, QStringLiteral("server"),
             QString::fromLatin1(PasswordStore::Service)});
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
            QString::fromUtf8(p.readAllStandardOutput())};
}

bool fileHolds(const QString& path, const char* key) {
    XML_File f;
    EXPECT_TRUE(f.openForLoad(path, QStringLiteral("Glidora-Config-File")));
    const bool has = !f.getElement(QStringLiteral("GLOBAL_SETTINGS")).readString(key, QString()).isEmpty();
    f.close();
    return has;
}

// A settings file as earlier versions wrote it, with the password
// enciphered under its key: the e-mail's enciphered form, renamed.
QString legacyFile(const QTemporaryDir& dir, const QString& password) {
    ConfigManager old;
    old.setCloudEmail(password);
    const QString path = dir.filePath(QStringLiteral("old.xml"));
    EXPECT_TRUE(old.writeFile(path, false));
    std::string text = test::readFile(path.toStdString());
    for (std::size_t at; (at = text.find("CLOUDDATA1")) != std::string::npos;)
        text.replace(at, 10, "CLOUDDATA2");
    test::writeFile(path.toStdString(), text);
    return path;
}

class Keyring : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    QTemporaryDir dir;
};

TEST_F(Keyring, PasswordsGoToTheKeyringNotTheFile) {
    ASSERT_TRUE(PasswordStore::available());
    const QString path = dir.filePath(QStringLiteral("user.xml"));
    ConfigManager a;
    a.setCloudEmail(QStringLiteral("wanderer@example.org"));
    a.setCloudPassword(QStringLiteral("Geheim-ä \"1\""));
    a.setLocrPassword(QStringLiteral("Foto-Kennwort"));
    ASSERT_TRUE(a.writeFile(path, false));

    EXPECT_FALSE(fileHolds(path, "CLOUDDATA2"));
    EXPECT_FALSE(fileHolds(path, "LOCRDATA2"));
    EXPECT_TRUE(fileHolds(path, "CLOUDDATA1"));  // the e-mail stays in the settings
    EXPECT_EQ(test::readFile(path.toStdString()).find("Geheim"), std::string::npos);
    const Lookup cloud = secretToolLookup(QStringLiteral("CLOUDDATA2"));
    EXPECT_TRUE(cloud.found);
    EXPECT_EQ(cloud.password, QStringLiteral("Geheim-ä \"1\""));
    EXPECT_EQ(secretToolLookup(QStringLiteral("LOCRDATA2")).password, QStringLiteral("Foto-Kennwort"));

    ConfigManager b;
    ASSERT_TRUE(b.readFile(path, false));
    EXPECT_FALSE(b.isChanged());
    EXPECT_EQ(b.getCloudEmail(), QStringLiteral("wanderer@example.org"));
    EXPECT_EQ(b.getCloudPassword(), QStringLiteral("Geheim-ä \"1\""));

    // Removing the stored account removes the entry.
    b.setCloudPassword(QString());
    ASSERT_TRUE(b.writeFile(path, false));
    EXPECT_FALSE(secretToolLookup(QStringLiteral("CLOUDDATA2")).found);
    EXPECT_TRUE(secretToolLookup(QStringLiteral("LOCRDATA2")).found);
}

TEST_F(Keyring, AnOldPasswordMovesIntoTheKeyring) {
    ASSERT_TRUE(PasswordStore::available());
    const QString path = legacyFile(dir, QStringLiteral("Alt-Geheim"));
    ASSERT_TRUE(fileHolds(path, "CLOUDDATA2"));
    ConfigManager c;
    ASSERT_TRUE(c.readFile(path, false));
    EXPECT_EQ(c.getCloudPassword(), QStringLiteral("Alt-Geheim"));
    EXPECT_TRUE(c.isChanged());  // so that the next save blanks the file
    EXPECT_EQ(secretToolLookup(QStringLiteral("CLOUDDATA2")).password, QStringLiteral("Alt-Geheim"));
    ASSERT_TRUE(c.writeFile(path, false));
    EXPECT_FALSE(fileHolds(path, "CLOUDDATA2"));

    ConfigManager d;
    ASSERT_TRUE(d.readFile(path, false));
    EXPECT_EQ(d.getCloudPassword(), QStringLiteral("Alt-Geheim"));
    EXPECT_FALSE(d.isChanged());
}

class NoKeyring : public Keyring {};

TEST_F(NoKeyring, NothingIsStored) {
    EXPECT_FALSE(PasswordStore::available());
    EXPECT_FALSE(PasswordStore::write(QStringLiteral("CLOUDDATA2"), QStringLiteral("x")));
    const QString path = dir.filePath(QStringLiteral("user.xml"));
    ConfigManager a;
    a.setCloudEmail(QStringLiteral("wanderer@example.org"));
    a.setCloudPassword(QStringLiteral("Geheim"));
    ASSERT_TRUE(a.writeFile(path, false));
    EXPECT_FALSE(fileHolds(path, "CLOUDDATA2"));
    EXPECT_EQ(test::readFile(path.toStdString()).find("Geheim"), std::string::npos);
    ConfigManager b;
    ASSERT_TRUE(b.readFile(path, false));
    EXPECT_TRUE(b.getCloudPassword().isEmpty());
    EXPECT_EQ(b.getCloudEmail(), QStringLiteral("wanderer@example.org"));

    // An old password is used for this run, and the next save leaves it out.
    const QString old = legacyFile(dir, QStringLiteral("Alt-Geheim"));
    ConfigManager c;
    ASSERT_TRUE(c.readFile(old, false));
    EXPECT_EQ(c.getCloudPassword(), QStringLiteral("Alt-Geheim"));
    EXPECT_TRUE(c.isChanged());
    ASSERT_TRUE(c.writeFile(old, false));
    EXPECT_FALSE(fileHolds(old, "CLOUDDATA2"));
}

}  // namespace
