#include "Numbers.h"
#include "RtError.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace rt {

double roundHalfEven(double v)
{
    if (!std::isfinite(v))
        return v;
    return std::nearbyint(v); // the default rounding mode is to nearest, ties to even
}

qint64 toInt64(double v)
{
    const double r = roundHalfEven(v);
    if (!std::isfinite(r) || r < -9223372036854775808.0 || r >= 9223372036854775808.0)
        throw RtError::standard(RtError::Overflow);
    return qint64(r);
}

int toInt32(double v)
{
    const double r = roundHalfEven(v);
    if (!std::isfinite(r) || r < -2147483648.0 || r > 2147483647.0)
        throw RtError::standard(RtError::Overflow);
    return int(r);
}

short toInt16(double v)
{
    const double r = roundHalfEven(v);
    if (!std::isfinite(r) || r < -32768.0 || r > 32767.0)
        throw RtError::standard(RtError::Overflow);
    return short(r);
}

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Reads "&H..." or "&O..." at pos; returns false when the prefix is not there.
bool readRadix(const QString& s, int& pos, double& out)
{
    if (pos + 1 >= s.size() || s[pos] != u'&')
        return false;
    const QChar k = s[pos + 1].toUpper();
    int base = k == u'H' ? 16 : k == u'O' ? 8 : 0;
    if (!base)
        return false;
    int p = pos + 2;
    qint64 v = 0;
    int digits = 0;
    while (p < s.size()) {
        int d = s[p].isDigit() ? s[p].digitValue()
              : (base == 16 && s[p].toUpper() >= u'A' && s[p].toUpper() <= u'F') ? s[p].toUpper().unicode() - 'A' + 10
              : -1;
        if (d < 0 || d >= base)
            break;
        v = v * base + d;
        if (v > 0xFFFFFFFFLL)
            throw RtError::standard(RtError::Overflow);
        ++digits;
        ++p;
    }
    if (!digits)
        return false;
    // Eight hex digits are a signed 32-bit value ("&HFFFFFFFF" is -1).
    if (v > 0x7FFFFFFF && v <= 0xFFFFFFFFLL)
        v -= 0x100000000LL;
    out = double(v);
    pos = p;
    return true;
}

// Decimal number at pos with the given decimal separator; returns the end position or -1.
int scanDecimal(const QString& s, int pos, QChar decimal, bool skipInnerBlanks, double& out)
{
    QByteArray buf;
    int p = pos;
    auto skip = [&] { while (skipInnerBlanks && p < s.size() && isBlank(s[p])) ++p; };
    if (p < s.size() && (s[p] == u'+' || s[p] == u'-')) {
        buf += char(s[p].unicode());
        ++p;
        skip();
    }
    int digits = 0;
    while (p < s.size() && (s[p].isDigit() || (skipInnerBlanks && isBlank(s[p])))) {
        if (s[p].isDigit()) { buf += char('0' + s[p].digitValue()); ++digits; }
        ++p;
    }
    if (p < s.size() && s[p] == decimal) {
        int q = p + 1;
        QByteArray frac;
        while (q < s.size() && (s[q].isDigit() || (skipInnerBlanks && isBlank(s[q])))) {
            if (s[q].isDigit()) { frac += char('0' + s[q].digitValue()); ++digits; }
            ++q;
        }
        if (digits) {
            buf += '.';
            buf += frac;
            p = q;
        }
    }
    if (!digits)
        return -1;
    if (p < s.size() && (s[p].toUpper() == u'E' || s[p].toUpper() == u'D')) {
        int q = p + 1;
        QByteArray exp = "e";
        if (q < s.size() && (s[q] == u'+' || s[q] == u'-')) { exp += char(s[q].unicode()); ++q; }
        int ed = 0;
        while (q < s.size() && s[q].isDigit()) { exp += char('0' + s[q].digitValue()); ++q; ++ed; }
        if (ed) { buf += exp; p = q; }
    }
    // The buffer always uses "." whatever the process locale (Qt sets it from the environment).
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    out = strtod_l(buf.constData(), nullptr, cLocale);
    if (!std::isfinite(out))
        throw RtError::standard(RtError::Overflow);
    return p;
}

// Leading number of a text (see leadingNumber); false when the text begins with none.
bool scanLeading(const QString& text, double& out)
{
    int pos = 0;
    while (pos < text.size() && (isBlank(text[pos]) || text[pos] == u'\n' || text[pos] == u'\r'))
        ++pos;
    return readRadix(text, pos, out) || scanDecimal(text, pos, u'.', true, out) >= 0;
}

} // namespace

std::optional<double> readStrict(const QString& text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    int pos = 0;
    double v = 0;
    if (readRadix(s, pos, v))
        return pos == s.size() ? std::optional<double>(v) : std::nullopt;
    int end = scanDecimal(s, 0, u',', false, v);
    if (end != s.size())
        return std::nullopt;
    return v;
}

double strictNumber(const QString& text)
{
    if (auto v = readStrict(text))
        return *v;
    throw RtError::standard(RtError::TypeMismatch);
}

double leadingNumber(const QString& text)
{
    double v = 0;
    return scanLeading(text, v) ? v : 0;
}

std::optional<double> checkedNumber(const QString& text, NumberForm form)
{
    auto foreignDigit = [](QChar c) { return c.isDigit() && (c < u'0' || c > u'9'); };
    const auto foreign = std::find_if(text.cbegin(), text.cend(), foreignDigit);
    try {
        if (form == NumberForm::Whole)
            return foreign == text.cend() ? readStrict(text) : std::nullopt;
        double v = 0;
        return scanLeading(text.left(foreign - text.cbegin()), v) ? std::optional<double>(v) : std::nullopt;
    } catch (const RtError&) {
        return std::nullopt; // beyond the range of a double
    }
}

std::optional<int> checkedWhole(const QString& text, int low, int high, NumberForm form)
{
    const std::optional<double> v = checkedNumber(text, form);
    if (!v)
        return std::nullopt;
    const double r = roundHalfEven(*v);
    if (r < low || r > high)
        return std::nullopt;
    return int(r);
}

QString numberText(double v)
{
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    // Rounded to 15 digits, the largest doubles pass the top of the range and would read back as
    // an overflow: they are cut to the largest 15-digit value instead.
    constexpr double kTop15 = 1.79769313486231e308;
    if (std::isfinite(v) && std::fabs(v) > kTop15)
        return v < 0 ? QStringLiteral("-1,79769313486231E+308") : QStringLiteral("1,79769313486231E+308");
    QString s = QString::number(v, 'g', 15);
    s.replace(u'.', u',');
    s.replace(u'e', u'E'); // the general number form writes "1E-05"

    return s;
}

} // namespace rt
