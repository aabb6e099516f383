// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/conversions.h"

#include "text/utf8.h"
#include "ui/error.h"

#include <limits>

namespace ui {

int StrToInt(const QString& text)
{
    // The error quotes the whole text as given, leading blanks included.
    const auto refuse = [&] { return Error(QStringLiteral("'%1' is not a valid integer value").arg(text)); };
    qsizetype at = 0;
    // Only spaces are skipped; a tab or another blank fails as a non-digit.
    while (at < text.size() && text[at] == QLatin1Char(' '))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == QLatin1Char('+') || text[at] == QLatin1Char('-')))
        negative = text[at++] == QLatin1Char('-');
    int base = 10;
    if (at < text.size() && text[at] == QLatin1Char('$')) {
        base = 16;
        ++at;
    }
    // Nothing after the blanks, sign or "$" fails: "", "-" and "$" are all refused.
    if (at == text.size())
        throw refuse();
    long long value = 0;
    for (; at < text.size(); ++at) {
        // Only ASCII 0 to 9 count as digits, and letters a to f in either case only after "$".
        const int digit = text[at].isDigit() && text[at].unicode() < 128 ? text[at].unicode() - '0'
                          : base == 16 && QStringLiteral("abcdef").contains(text[at].toLower())
                              ? text[at].toLower().unicode() - 'a' + 10
                              : -1;
        if (digit < 0)
            throw refuse();
        value = value * base + digit;
        // One above the int maximum is allowed while accumulating so that "-2147483648" parses;
        // checking after every digit keeps the long long from overflowing.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            throw refuse();
    }
    value = negative ? -value : value;
    // Rejects the positive 2147483648 that the loop let through.
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        throw refuse();
    return static_cast<int>(value);
}

QString cutToBytes(const QString& text, std::size_t maxBytes)
{
    // The text is first turned into UTF-8 bytes, so that utf8Prefix can cut it at a character
    // boundary.
    const std::string bytes = text.toStdString();
    const std::string_view kept = quillbox::text::utf8Prefix(bytes, maxBytes);
    return QString::fromUtf8(kept.data(), static_cast<qsizetype>(kept.size()));
}

} // namespace ui
