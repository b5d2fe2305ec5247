#pragma once

#include "runtime/FormatSettings.h"

#include <QString>

#include <optional>

namespace controls {

// A number in the general format: up to 15 significant digits, no grouping, no trailing
// zeros; plain when the magnitude is at least 0.00001 and the integer part has at most 15
// digits, otherwise scientific ("1.5E20", "1E-6").
QString GeneralNumber(double value, QChar decimalSeparator = u'.');

// A number with a fixed count of decimals, grouped by thousands when `grouping` is set.
QString FixedNumber(double value, int decimals, bool grouping,
                    const platform::FormatSettings &format);

// Reads a number written with the given decimal separator (blanks around it allowed, an
// exponent allowed); nothing when the text is not a number.
std::optional<double> ParseNumber(const QString &text, QChar decimalSeparator);

} // namespace controls
