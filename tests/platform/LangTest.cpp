/*
 * Tests the UI text table, where loadDefaults(false) fills the English texts and
 * loadDefaults(true) the Russian ones. The fields can be read directly or by name through
 * GetFieldByName and SetFieldByName, but some keys are not reached by that lookup.
 */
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
    // Open_report_designer stays empty in both languages.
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
    // The key is matched ignoring case, both when setting and when getting.
    lang.SetFieldByName("not_a_number", "Kein Zahl");
    EXPECT_EQ(lang.Not_a_number, "Kein Zahl");
    EXPECT_EQ(lang.GetFieldByName("NOT_A_NUMBER"), "Kein Zahl");

    // Set_marker keeps its default after SetFieldByName, and Address reads as empty by name,
    // because the by-name lookup does not reach these keys.
    lang.SetFieldByName("Set_marker", "changed");
    EXPECT_EQ(lang.Set_marker, "Set marker");
    EXPECT_TRUE(lang.GetFieldByName("Address").isEmpty());

    // An unknown key is ignored when set and reads as empty.
    lang.SetFieldByName("No_such_key", "x");
    EXPECT_TRUE(lang.GetFieldByName("No_such_key").isEmpty());
    EXPECT_TRUE(lang.GetFieldByName("Open_report_designer").isEmpty());
}

TEST(TLang, ExactTextsByKeyInBothLanguages)
{
    struct Row {
        const char *key;
        const char *english;
        const char *russian;
    };
    // The rows whose wording is easiest to get wrong: missing full stops, commas, odd words.
    const Row rows[] = {
        {"Your_computer_does_not_have_Excel", "Your computer does not have Excel",
         "На вашем компьютере не установлен Excel."},
        {"Entry_to_edit_is_no_selected", "No record selected for editing.",
         "Не выбрана запись для редактирования."},
        {"Unable_to_determine_the_record_ID", "Unable to determine the record ID",
         "Не удалось определить идентификатор записи."},
        {"Please_select_record_in_grid", "Please, select record in grid.",
         "Пожалуйста, выберите запись в таблице."},
        {"Report_file_not_found", "Report file not found", "Файл отчета не найден"},
        {"Restart_the_program_to_apply_the_settings", "Restart the program to apply the settings.",
         "Для применения настроек, необходимо перезапустить приложение."},
        {"This_Field_is_required", "This field is required. Please enter a value for the field.",
         "Данное поле обязательное для заполнения."},
        {"Not_permitted_to_use_ComboBox_for_saving_record",
         "Not permitted to use ComboBox with the property MultiSelect=True for saving record.",
         "Нельзя использовать ComboBox со свойством MultiSelect=True для сохранения записи."},
        {"Export_image_from_database", "Export image from the database",
         "Сохранить изображение в файл"},
        {"Calculated_field", "Calculated field", "Выч. поле"},
        {"Counter_field", "Counter", "Счетчик"},
        {"Info", "Information", "Информация"},
        {"Confirm", "Confirm", "Подтверждение"},
        {"Yes", "Yes", "Да"},
        {"Open_report_designer", "", ""},
    };
    // Two separate objects are used, so each language is checked without one load overwriting the
    // other.
    TLang english, russian;
    english.loadDefaults(false);
    russian.loadDefaults(true);
    for (const Row &r : rows) {
        // The key is streamed with any failure, so the failing row can be found.
        EXPECT_EQ(english.GetFieldByName(r.key), QString::fromUtf8(r.english)) << r.key;
        EXPECT_EQ(russian.GetFieldByName(r.key), QString::fromUtf8(r.russian)) << r.key;
    }
    // Delete_marker is read directly, not by name.
    EXPECT_EQ(russian.Delete_marker, QString::fromUtf8("Удалить маркер"));
}
