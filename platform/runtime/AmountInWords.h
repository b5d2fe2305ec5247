#pragma once

// Amounts of money in words, English or Russian, as printed on invoices and contracts: the
// whole part spelled out with its currency word, then the decimals as digits with the
// fraction's currency word. The same routine serves scripts and report templates; the
// spellings "twelwe" and "fourty" are kept since documents printed before show them.

#include <QString>

#include <stdexcept>

namespace platform
{

enum class WordsLanguage { English, Russian };

// Text that cannot be spelled (a negative amount, one of a thousand milliards or more, not a
// number); what() is the message in UTF-8.
class AmountInWordsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// currency: "usd" or "rub" (any case) give currency words, anything else none. decimals:
// 2 to 6 append the fraction digits; fraction true writes them as "50/100".
QString amountInWords(double value, const QString &currency, int decimals, bool fraction,
                      WordsLanguage language);

} // namespace platform
