// TRegistry writes into the program's per-user store: the program reads what scripts wrote,
// every value type comes back as written, and typed readers refuse values of other types.

#include "PacksHost.h"

#include "store/IniFile.h"

using packstest::PacksHost;

TEST(ScriptRegistry, EveryValueTypeRoundTripsThroughTheUserStore)
{
    testsupport::ScopedFormatSettings formats(pascal::FormatSettings::invariant());
    PacksHost p("registry.pas");
    ASSERT_TRUE(p.ran) << p.ui.texts().join(" | ").toStdString();
    EXPECT_EQ(p.call("RoundTrip"), "absent created [ Zoë; [x]=1 \\ ] -42 True 0.1 12.3457 "
                                   "2024-02-29 13:45:30.250 2024-02-29 00:00:00 13:45:30.250 "
                                   "2024-02-29");
    // The program's own reader sees the script's values under the same key.
    platform::RegistryStore &store = p.rt.registry();
    EXPECT_EQ(store.readString("Software\\QuorlinConfigs\\crm\\", "Name"), " Zoë; [x]=1 \\ ");
    EXPECT_EQ(store.readBool("Software\\QuorlinConfigs\\crm\\", "Flag"), true);
}

TEST(ScriptRegistry, KeysAndValuesAreMadeRenamedAndRemoved)
{
    PacksHost p("registry.pas");
    ASSERT_TRUE(p.ran) << p.ui.texts().join(" | ").toStdString();
    EXPECT_EQ(p.call("KeysAndValues"),
              "False v True True False [] Failed to get data for 'missing' "
              "Invalid data type for 'Text' True False False ");
    const platform::IniFile ini(p.rt.registry().file());
    EXPECT_TRUE(ini.hasSection("Software\\Packs"));
    EXPECT_FALSE(ini.hasSection("Software\\Packs\\Sub"));
    EXPECT_FALSE(ini.hasSection("Software\\Packs\\Sub\\Deeper"));
    // Other roots keep their keys apart from the user's.
    EXPECT_EQ(ini.value("HKEY_LOCAL_MACHINE\\Software\\Packs", "Machine"), "7");
}
