#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct sqlite3;

namespace platform::net
{

// Tiles of an MBTiles file (an SQLite database with a `tiles` table whose rows count from
// the south, as TMS does), opened read-only.
class MbTiles
{
public:
    explicit MbTiles(const QString &file);
    ~MbTiles();
    MbTiles(const MbTiles &) = delete;
    MbTiles &operator=(const MbTiles &) = delete;

    bool isOpen() const { return m_db != nullptr; }
    // The stored image bytes of tile (z, x, y) in the usual north-first numbering.
    std::optional<QByteArray> tile(int z, int x, int y) const;

private:
    sqlite3 *m_db = nullptr;
};

} // namespace platform::net
