#pragma once

#include <QString>

namespace platform {

// The texts of every message the program itself shows, one field per message. Filled with
// defaults at start-up; scripts may replace texts by key.
struct TLang {
    QString Open_report_designer;
    QString Your_computer_does_not_have_Excel;
    QString Entry_to_edit_is_no_selected;
    QString Unable_to_determine_the_record_ID;
    QString Please_select_record_in_grid;
    QString Report_file_not_found;
    QString Entry_to_be_deleted_is_not_selected;
    QString Are_you_sure_you_want_to_delete_the_record;
    QString The_database_file_is_not_found;
    QString Not_a_number;
    QString Are_you_sure_you_want_to_delete_the_image_from_the_database;
    QString There_is_no_file_to_save;
    QString Do_you_really_want_to_delete_the_file_from_the_database;
    QString Restart_the_program_to_apply_the_settings;
    QString This_Field_is_required;
    QString Not_permitted_to_use_ComboBox_for_saving_record;
    QString Saving_or_opening_file_from_database;
    QString Select_file_stored_in_database;
    QString Export_image_from_database;
    QString Open_image_to_save_the_database;
    QString Delete_Image;
    QString Calculated_field;
    QString Counter_field;
    QString Open_file;
    QString Save_file;
    QString Delete_file;
    QString Open_folder_with_file;
    QString Clear;
    QString Open;
    QString Component;
    QString No_data_to_add;
    QString File_not_found;
    QString Confirm;
    QString Error;
    QString Info;
    QString Set_marker;
    QString Set_marker_at_address;
    QString Delete_marker;
    QString Address;
    QString Yes;
    QString No;

    // Fills every field with its English or Russian text.
    void loadDefaults(bool russian);

    // By key, ignoring case. The four map texts are not reachable this way; an unknown key
    // reads as the empty text and writes nothing.
    QString GetFieldByName(const QString &key) const;
    void SetFieldByName(const QString &key, const QString &text);

private:
    QString *fieldByKey(const QString &key);
};

} // namespace platform
