#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Finds the named parameters (":name") of an SQL text, outside string literals, quoted
// identifiers and comments, in order of appearance. `positional` receives the text with
// every parameter replaced by "?".
struct ParameterScan {
    QStringList names;
    QString positional;
    QList<qsizetype> marks; // offset of each "?" in `positional`
};
ParameterScan scanNamedParameters(const QString &sql);

} // namespace platform
