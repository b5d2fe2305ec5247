/*
 * Keeps the default English and Russian text of every message in one table, whose rows tie a key
 * to a TLang field through a member pointer. Filling the defaults and looking a text up by key
 * both walk this same table, so a new message needs its field in TLang and one row here. Rows with
 * byKey false still get their defaults but cannot be read or replaced by key.
 */
#include "runtime/Lang.h"

#include <array>

namespace platform {

namespace {

// One message row; field points at the TLang member that receives the text.
struct Text {
    const char *key;
    QString TLang::*field;
    const char16_t *english;
    const char16_t *russian; // null: the English text stays
    bool byKey;              // reachable through GetFieldByName/SetFieldByName
};

// Stringizes the member name, so each row's key is exactly the field's name and cannot drift from
// it.
#define F(name) #name, &TLang::name

// The element count must cover every row; listing more rows than it states does not compile.
const std::array<Text, 41> Texts = {{
    {F(Open_report_designer), u"", nullptr, true},
    {F(Your_computer_does_not_have_Excel), u"Your computer does not have Excel",
     u"На вашем компьютере не установлен Excel.", true},
    {F(Entry_to_edit_is_no_selected), u"No record selected for editing.",
     u"Не выбрана запись для редактирования.", true},
    {F(Unable_to_determine_the_record_ID), u"Unable to determine the record ID",
     u"Не удалось определить идентификатор записи.", true},
    {F(Please_select_record_in_grid), u"Please, select record in grid.",
     u"Пожалуйста, выберите запись в таблице.", true},
    {F(Report_file_not_found), u"Report file not found", u"Файл отчета не найден", true},
    {F(Entry_to_be_deleted_is_not_selected), u"No record selected to delete.",
     u"Запись для удаления не выбрана.", true},
    {F(Are_you_sure_you_want_to_delete_the_record), u"Are you sure you want to delete the record?",
     u"Вы действительно желаете удалить запись?", true},
    {F(The_database_file_is_not_found), u"The database file is not found.",
     u"Файл базы не найден.", true},
    {F(Not_a_number), u"Not a number.", u"Не является числом.", true},
    {F(Are_you_sure_you_want_to_delete_the_image_from_the_database),
     u"Are you sure you want to delete the image from the database?",
     u"Вы действительно желаете удалить изображение из базы данных?", true},
    {F(There_is_no_file_to_save), u"There is no file to save.", u"Нет файла для сохранения.",
     true},
    {F(Do_you_really_want_to_delete_the_file_from_the_database),
     u"Do you really want to delete the file from the database?",
     u"Вы действительно желаете удалить файл из базы данных?", true},
    {F(Restart_the_program_to_apply_the_settings), u"Restart the program to apply the settings.",
     u"Для применения настроек, необходимо перезапустить приложение.", true},
    {F(This_Field_is_required), u"This field is required. Please enter a value for the field.",
     u"Данное поле обязательное для заполнения.", true},
    {F(Not_permitted_to_use_ComboBox_for_saving_record),
     u"Not permitted to use ComboBox with the property MultiSelect=True for saving record.",
     u"Нельзя использовать ComboBox со свойством MultiSelect=True для сохранения записи.", true},
    {F(Saving_or_opening_file_from_database), u"Saving or opening a file from the database",
     u"Сохранение или открытие файла из базы данных", true},
    {F(Select_file_stored_in_database), u"Select a file to be stored in the database",
     u"Выбрать файл для сохранения в базу данных", true},
    {F(Export_image_from_database), u"Export image from the database",
     u"Сохранить изображение в файл", true},
    {F(Open_image_to_save_the_database), u"Open an image to save in the database",
     u"Выбрать изображение для сохранения в базу данных", true},
    {F(Delete_Image), u"Delete image", u"Удалить изображение", true},
    {F(Calculated_field), u"Calculated field", u"Выч. поле", true},
    {F(Counter_field), u"Counter", u"Счетчик", true},
    {F(Open_file), u"Open file", u"Открыть файл", true},
    {F(Save_file), u"Save file", u"Сохранить файл", true},
    {F(Delete_file), u"Delete file", u"Удалить файл", true},
    {F(Open_folder_with_file), u"Open folder with file", u"Открыть папку с файлом", true},
    {F(Clear), u"Clear", u"Очистить", true},
    {F(Open), u"Open", u"Открыть", true},
    {F(Component), u"Component", u"Компонент", true},
    {F(No_data_to_add), u"No data to add.", u"Нет данных для добавления.", true},
    {F(File_not_found), u"File not found.", u"Файл не найден.", true},
    {F(Confirm), u"Confirm", u"Подтверждение", true},
    {F(Error), u"Error", u"Ошибка", true},
    {F(Info), u"Information", u"Информация", true},
    {F(Set_marker), u"Set marker", u"Установить маркер", false},
    {F(Set_marker_at_address), u"Set marker at address", u"Установить маркер по адресу", false},
    {F(Delete_marker), u"Delete marker", u"Удалить маркер", false},
    {F(Address), u"Address", u"Адрес", false},
    {F(Yes), u"Yes", u"Да", true},
    {F(No), u"No", u"Нет", true},
}};

#undef F

} // namespace

void TLang::loadDefaults(bool russian)
{
    // A row whose Russian text is null, as Open_report_designer's is, gets the English text in
    // both languages.
    for (const Text &t : Texts)
        this->*t.field = QString::fromUtf16(russian && t.russian ? t.russian : t.english);
}

QString *TLang::fieldByKey(const QString &key)
{
    // Linear scan in which the first match wins, comparing the key case-insensitively with the
    // field name, so "yes" and "YES" both reach Yes. Rows with byKey false are skipped, which
    // keeps Set_marker, Set_marker_at_address, Delete_marker and Address out of reach.
    for (const Text &t : Texts)
        if (t.byKey && key.compare(QLatin1String(t.key), Qt::CaseInsensitive) == 0)
            return &(this->*t.field);
    // Null tells both callers that the key is unknown.
    return nullptr;
}

QString TLang::GetFieldByName(const QString &key) const
{
    // fieldByKey only hands back a pointer, and here it is only read, so casting away const leaves
    // the object unchanged.
    const QString *f = const_cast<TLang *>(this)->fieldByKey(key);
    return f ? *f : QString();
}

void TLang::SetFieldByName(const QString &key, const QString &text)
{
    // Assigns through the returned pointer straight into the TLang field, so every later read of
    // that field sees the new text.
    if (QString *f = fieldByKey(key))
        *f = text;
}

} // namespace platform
