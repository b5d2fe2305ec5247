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
