#include "store/RegistryStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::RegistryStore;

TEST(RegistryStore, KeepsEveryCodeUnitOfAText)
{
    QTemporaryDir dir;
    RegistryStore store(dir.filePath("sub/registry.ini"));
    const QString key = "Software\\QuorlinConfigs\\crm.exe\\";
    EXPECT_FALSE(store.keyExists(key));
    EXPECT_FALSE(store.readString(key, "fordata").has_value());

    QString odd;
    for (char16_t u : {u'\0', u'a', u'\\', u'=', u';', u'[', char16_t(0xD800), u'\n', u' ',
                       char16_t(0xFFFF), u'\r', u' '})
        odd += QChar(u);
    ASSERT_TRUE(store.writeString(key, "fordata", odd));
    ASSERT_TRUE(store.writeBool(key, "SettingsInAppData", true));
    EXPECT_TRUE(store.keyExists(key));
    EXPECT_EQ(store.readString(key, "FORDATA").value(), odd);
    EXPECT_EQ(store.readBool(key, "settingsinappdata"), std::optional<bool>(true));

    // Only its owner may read a store that holds a password.
    EXPECT_EQ(QFile::permissions(store.file()) & (QFile::ReadGroup | QFile::ReadOther),
              QFile::Permissions());
}

// A scrambled password may begin or end with any kind of white space; the INI reader trims
// them all, so each must come back as written.
TEST(RegistryStore, KeepsWhiteSpaceAtEitherEnd)
{
    QTemporaryDir dir;
    RegistryStore store(dir.filePath("registry.ini"));
    const QString key = "Software\\QuorlinConfigs\\crm\\";
    for (char16_t space :
         {u' ', u'\t', char16_t(0x85), char16_t(0xA0), char16_t(0x1680), char16_t(0x2003),
          char16_t(0x2028), char16_t(0x202F), char16_t(0x3000)}) {
        const QString edge(QChar{space});
        for (const QString &value :
             {edge + "admin", "admin" + edge, edge + "a b" + edge, edge, edge + edge}) {
            ASSERT_TRUE(store.writeString(key, "fordata", value));
            EXPECT_EQ(store.readString(key, "fordata").value(), value)
                << "code unit " << std::hex << unsigned(space);
        }
    }
}

// Key names come from folder names, which may hold any character: each keeps its own values,
// and the keys below a key are found.
TEST(RegistryStore, KeyNamesWithBracketsAndOtherCharactersKeepTheirValues)
{
    QTemporaryDir dir;
    RegistryStore store(dir.filePath("registry.ini"));
    const QStringList names = {"sh]op", "[shop]", "50%", "50%25", " edge ", "two\nlines", "shop"};
    for (const QString &name : names)
        ASSERT_TRUE(store.writeString("Software\\QuorlinConfigs\\" + name + "\\", "v", name))
            << name.toStdString();
    for (const QString &name : names) {
        const QString key = "Software\\QuorlinConfigs\\" + name + "\\";
        EXPECT_TRUE(store.keyExists(key)) << name.toStdString();
        EXPECT_EQ(store.readString(key, "v").value_or("absent"), name) << name.toStdString();
    }
    EXPECT_TRUE(store.hasKeysBelow("Software\\QuorlinConfigs\\"));
    EXPECT_FALSE(store.hasKeysBelow("Software\\QuorlinConfigs\\sh]op\\"));
    ASSERT_TRUE(store.removeKey("Software\\QuorlinConfigs\\sh]op\\"));
    EXPECT_FALSE(store.keyExists("Software\\QuorlinConfigs\\sh]op\\"));
    EXPECT_EQ(store.readString("Software\\QuorlinConfigs\\shop\\", "v").value_or(""), "shop");
}
