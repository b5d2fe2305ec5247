/*
 * Checks that EnumFromName turns a project's text into an enum value only when the text is exactly
 * the bare name of one value; any other text returns the fallback given as the second argument.
 */
#include "controls/Enums.h"

#include <gtest/gtest.h>

using namespace controls;

// Project files name a value exactly; qualified or combined spellings fall back.
TEST(EnumFromName, OnlyTheExactNameIsAValue)
{
    struct Case {
        QString text;
        bool accepted;
    };
    const Case cases[] = {
        {"adbDelete", true},
        {"controls::adbDelete", false},
        {"TActionDbType::adbDelete", false},
        {"controls::TActionDbType::adbDelete", false},
        {"adbDelete|adbSQL", false},
        {"adbNone|adbDelete", false},
        {"adbdelete", false},
        {" adbDelete", false},
        {"5", false},
        {"", false},
    };
    for (const Case &c : cases) {
        // Every case passes adbShowForm as the fallback, so a rejected text comes back as
        // adbShowForm instead of adbDelete; qualified names, '|' combinations, a different case, a
        // leading space, a number and the empty text are all rejected.
        const auto value = EnumFromName(c.text, TActionDbType::adbShowForm);
        EXPECT_EQ(value, c.accepted ? TActionDbType::adbDelete : TActionDbType::adbShowForm)
            << c.text.toStdString();
    }
    // The other three properties read through the same routine.
    EXPECT_EQ(EnumFromName("rpoPDF", TReportOpenIn::rpoPreview), TReportOpenIn::rpoPDF);
    EXPECT_EQ(EnumFromName("controls::rpoPDF", TReportOpenIn::rpoPreview),
              TReportOpenIn::rpoPreview);
    EXPECT_EQ(EnumFromName("TTypeFileDatabase::tflLinkFile", TTypeFileDatabase::tflStore),
              TTypeFileDatabase::tflStore);
    EXPECT_EQ(EnumFromName("controls::cbGrayed", TCheckBoxState::cbUnchecked),
              TCheckBoxState::cbUnchecked);
    EXPECT_EQ(EnumFromName("cbGrayed", TCheckBoxState::cbUnchecked), TCheckBoxState::cbGrayed);
}
