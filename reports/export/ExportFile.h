#pragma once

// Exports are written under a private temporary name beside their final name and renamed
// into place only when complete, so that a full disk or a failing writer never leaves a cut
// file where the user (or the program that opens it) expects a whole one.

#include <QString>

namespace reports
{

class ExportFile
{
public:
    explicit ExportFile(QString finalPath) : m_final(std::move(finalPath)) {}
    ~ExportFile(); // removes the temporary file unless it was committed
    ExportFile(const ExportFile &) = delete;
    ExportFile &operator=(const ExportFile &) = delete;

    // Reserves the temporary name (readable by its owner only); false with a message when
    // the folder cannot be written.
    bool open(QString *error);
    const QString &temporaryPath() const { return m_temporary; }
    const QString &finalPath() const { return m_final; }
    // Puts the written file in place under its final name, replacing what was there.
    bool commit(QString *error);
    // The message for a failure while writing, naming the file and the system's reason.
    QString failure(const QString &reason) const;

private:
    QString m_final;
    QString m_temporary;
    bool m_committed = false;
};

// The same for a whole file in memory.
bool writeExportFile(const QString &path, const QByteArray &data, QString *error);

} // namespace reports
