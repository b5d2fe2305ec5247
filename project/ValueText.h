#pragma once

#include <QString>

#include <optional>

namespace project {

// Integers as project files write them: optional leading blanks, an optional sign, then
// decimal digits or hexadecimal digits after "$", "x" or "0x"; nothing may follow. Anything
// else, or a value outside 32 bits, gives `defaultValue`.
int ToInteger(const QString &text, int defaultValue);
std::optional<int> ParseInteger(const QString &text);
// "True"/"False" in any letter case, or an integer (0 is false).
bool ToBoolean(const QString &text, bool defaultValue);

// A letter of any script or an underscore, followed by letters, digits or underscores.
bool IsIdentifier(const QString &name);

} // namespace project
