/*
 * Reads tile images from an MBTiles SQLite file opened read-only, turning the usual north-first
 * row number into the file's south-first row on each lookup.
 */
#include "net/MbTiles.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace platform::net
{

MbTiles::MbTiles(const QString &file)
{
    // A path that is not a regular file leaves m_db null, so isOpen is false and every lookup
    // returns nothing.
    if (!QFileInfo(file).isFile())
        return;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, so the handle is closed
        // before giving up.
        sqlite3_close(db);
        return;
    }
    m_db = db;
}

MbTiles::~MbTiles()
{
    sqlite3_close(m_db);
}

std::optional<QByteArray> MbTiles::tile(int z, int x, int y) const
{
    // Zoom is capped at 30 so that the row count 1 << z below stays well within qint64.
    if (!m_db || z < 0 || z > 30)
        return std::nullopt;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_db,
                           "SELECT tile_data FROM tiles WHERE zoom_level=?1 AND tile_column=?2 "
                           "AND tile_row=?3",
                           -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return std::nullopt;
    }
    const qint64 rows = qint64(1) << z;
    sqlite3_bind_int(st, 1, z);
    sqlite3_bind_int64(st, 2, x);
    // With z = 2 there are 4 rows, so north-first y = 0 is looked up as stored row 3.
    sqlite3_bind_int64(st, 3, rows - 1 - y);
    std::optional<QByteArray> bytes;
    if (sqlite3_step(st) == SQLITE_ROW) {
        const void *data = sqlite3_column_blob(st, 0);
        const int size = sqlite3_column_bytes(st, 0);
        bytes = QByteArray(static_cast<const char *>(data), size);
    }
    sqlite3_finalize(st);
    return bytes;
}

} // namespace platform::net
