/*
 * Stores and returns the five numbers of each wheel, turning one-based wheel and position
 * arguments into zero-based array indexes once their bounds have been checked.
 */
#include "cEstrazione.h"
#include "runtime/RtError.h"

#include <climits>

void cEstrazione::checkWheel(int Ruota)
{
    if (Ruota < 1 || Ruota > 11)
        throw RtError::standard(RtError::SubscriptOutOfRange);
}

void cEstrazione::AddNumero(int Ruota, int EstrattoPos, const QString& Numero, int lIDStorico)
{
    checkWheel(Ruota);
    // INT_MIN is caught first because the subtraction below would overflow, which is undefined for
    // a signed int.
    if (EstrattoPos == INT_MIN)
        throw RtError::standard(RtError::Overflow);
    // The grid column becomes a drawing position: column 2 gives pos 1 and array index 0, column 6
    // gives pos 5 and index 4.
    const int pos = EstrattoPos - 1;
    if (pos < 1 || pos > 5)
        throw RtError::standard(RtError::SubscriptOutOfRange);
    arrNumeri[Ruota - 1][pos - 1] = Numero;
    arrIdStorico[Ruota - 1] = lIDStorico;
}

QString cEstrazione::GetNumero(int Ruota, int EstrattoPos) const
{
    checkWheel(Ruota);
    if (EstrattoPos < 1 || EstrattoPos > 5)
        throw RtError::standard(RtError::SubscriptOutOfRange);
    return arrNumeri[Ruota - 1][EstrattoPos - 1];
}

QString cEstrazione::GetNumeri(int Ruota) const
{
    checkWheel(Ruota);
    QString out;
    for (const QString& n : arrNumeri[Ruota - 1])
        if (!n.isEmpty())
            out += n + u',';
    if (out.trimmed().isEmpty())
        return {};
    out.chop(1);
    return out;
}

void cEstrazione::Clear()
{
    for (auto& wheel : arrNumeri)
        for (QString& n : wheel)
            n.clear();
}

int cEstrazione::GetIdStorico(int Ruota) const
{
    checkWheel(Ruota);
    return arrIdStorico[Ruota - 1];
}
