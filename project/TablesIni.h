#pragma once

#include "runtime/TableSchema.h"

#include <QString>

namespace platform {
class IniFile;
}

namespace project {

// Reads tables.ini (UTF-8) into tables and fields. A missing file gives no tables.
platform::TableSchema ReadTableSchema(const QString &tablesIniPath);
platform::TableSchema ReadTableSchemaFromText(const QString &tablesIni);
platform::TableSchema ReadTableSchema(const platform::IniFile &ini);

} // namespace project
