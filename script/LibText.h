#pragma once

// Script library: text, numbers and conversions (with the amounts in words and the RC5
// routines).

#include "LibraryContext.h"
#include "LibraryHandlers.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <stdexcept>
#include <vector>

namespace script
{

// Raised by the routines below for text they cannot take; what() is the message in UTF-8.
class TextError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// MD5 of the text with every code unit above 127 hashed as "?", 32 upper-case digits.
QString strToMd5(const QString &text);
// Form encoding of the text's bytes in the code page.
QString httpEncode(const QString &text, const QString &codePage);
// Base64 of the text's bytes in the code page, lines of 76 characters joined by CR LF.
QString encodeString(const QString &text, const QString &codePage);
QString decodeString(const QString &base64, const QString &codePage); // throws TextError
// A number written with the given separators, to four decimals. Throws TextError.
double strToCurrency(const QString &text, QChar decimalSeparator, QChar thousandSeparator);
// One expression of the script language evaluated on its own (no statements, no
// directives, no files). Throws TextError.
QVariant calculate(const QString &expression);

std::vector<FunctionHandler> textFunctions(const LibraryContext &context);

} // namespace script
