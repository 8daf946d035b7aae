#pragma once
#include "runtime/Variant.h"

#include <QString>
#include <array>
#include <memory>

// One draw: its date, its contest number and, for each of the 11 wheels, the five numbers as
// text with the id of the wheel's row in `storico`. A plain value holder: it checks nothing but
// its bounds (a wheel outside 1..11 or a position outside the member's range throws 9).
class cEstrazione {
public:
    cEstrazione() = default;

    // The date as its writer gave it (a date value or a date text), returned unchanged.
    Variant DataEstrazione() const { return m_dataEstrazione; }
    void setDataEstrazione(const Variant& value) { m_dataEstrazione = value; }
    short NumeroConcorso() const { return m_numeroConcorso; }
    void setNumeroConcorso(short value) { m_numeroConcorso = value; }

    // EstrattoPos counts as the draw grid's columns do: 2..6 for the first to fifth number.
    // Every call also sets the wheel's row id (0 when omitted).
    void AddNumero(int Ruota, int EstrattoPos, const QString& Numero, int lIDStorico = 0);
    // EstrattoPos 1..5.
    QString GetNumero(int Ruota, int EstrattoPos) const;
    // The wheel's non-empty numbers in drawing order joined by ",".
    QString GetNumeri(int Ruota) const;
    // Empties every number; row ids, contest number and date stay.
    void Clear();
    int GetIdStorico(int Ruota) const;

private:
    static void checkWheel(int Ruota);

    std::array<std::array<QString, 5>, 11> arrNumeri;
    std::array<int, 11> arrIdStorico{};
    short m_numeroConcorso = 0;
    Variant m_dataEstrazione;
};

using cEstrazionePtr = std::shared_ptr<cEstrazione>;
