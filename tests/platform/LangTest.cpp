#include "runtime/Lang.h"

#include <gtest/gtest.h>

using platform::TLang;

TEST(TLang, DefaultsAndRussianTexts)
{
    TLang lang;
    lang.loadDefaults(false);
    EXPECT_EQ(lang.Are_you_sure_you_want_to_delete_the_record,
              "Are you sure you want to delete the record?");
    EXPECT_EQ(lang.Info, "Information");
    EXPECT_EQ(lang.Your_computer_does_not_have_Excel, "Your computer does not have Excel");
    EXPECT_TRUE(lang.Open_report_designer.isEmpty());
    lang.loadDefaults(true);
    EXPECT_EQ(lang.Are_you_sure_you_want_to_delete_the_record,
              QString::fromUtf8("Вы действительно желаете удалить запись?"));
    EXPECT_EQ(lang.Error, QString::fromUtf8("Ошибка"));
    EXPECT_TRUE(lang.Open_report_designer.isEmpty());
}

TEST(TLang, KeysIgnoreCaseAndMapTextsAreNotReachable)
{
    TLang lang;
    lang.loadDefaults(false);
    lang.SetFieldByName("not_a_number", "Kein Zahl");
    EXPECT_EQ(lang.Not_a_number, "Kein Zahl");
    EXPECT_EQ(lang.GetFieldByName("NOT_A_NUMBER"), "Kein Zahl");

    lang.SetFieldByName("Set_marker", "changed");
    EXPECT_EQ(lang.Set_marker, "Set marker");
    EXPECT_TRUE(lang.GetFieldByName("Address").isEmpty());

    lang.SetFieldByName("No_such_key", "x");
    EXPECT_TRUE(lang.GetFieldByName("No_such_key").isEmpty());
    EXPECT_TRUE(lang.GetFieldByName("Open_report_designer").isEmpty());
}
