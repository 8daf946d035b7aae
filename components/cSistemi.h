#pragma once
#include "ado/Recordset.h"
#include "runtime/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

class cConnectionDB;

// Number systems: the stored systems (tables tSistemi and tSistemaDetail), the traditional
// number lists, random numbers, combination texts and integral systems.
// A combinations text holds one combination per line, lines joined by CR LF, numbers by ",",
// no line end after the last line. In a stored system of kind "S" a line holds 1-based
// positions into a list of numbers the caller supplies; in kind "U" the numbers themselves.
// Members that trap their failures write one record to the library's log and return their
// neutral result. Only the storage members need a connector.
class cSistemi {
public:
    cSistemi();
    cSistemi(const cSistemi&) = delete;
    cSistemi& operator=(const cSistemi&) = delete;

    std::shared_ptr<cConnectionDB> ActiveConnection() const { return m_connection; }
    void setActiveConnection(std::shared_ptr<cConnectionDB> connection) { m_connection = std::move(connection); }

    // Traditional number lists, numbers joined by ",".
    QString SysGemelli2Str() const;
    QString SysVertibili2Str() const;
    QString SysCadenze2Str(qint16 num);
    QString SysFibonacci2Str(qint16 num);
    QString SysDecine2Str(qint16 num);
    QString SysFigure2Str(qint16 num);
    // kNum random numbers of minNum..maxNum, distinct unless bRepeat. Throws (9) when kNum < 1,
    // minNum > maxNum, or more distinct numbers are asked for than the range holds.
    void GetRndNumber(QList<qint32>& serieOUT, qint32 kNum, qint32 minNum, qint32 maxNum, bool bRepeat);

    // The stored systems matching every filter given (0 or empty = no filter); none on failure.
    ado::RecordsetPtr GetSistemiLista(qint32 idSis = 0, const QString& sisTipo = {}, const QString& titolo = {},
                                      const QString& descrizione = {}, qint16 QtaNumeri = 0, qint16 nGiocate = 0,
                                      qint16 kColonne = 0, qint16 garanzia = 0);
    // The combination rows of a system (on their first row) and, in sResCombi, its combinations
    // text (kind "S" lines written with the numbers of sNumeri). None on failure, sResCombi kept.
    ado::RecordsetPtr GetSistemaCombi(qint32 lIdSis, const QString& sNumeri = {});
    ado::RecordsetPtr GetSistemaCombi(qint32 lIdSis, const QString& sNumeri, QString& sResCombi);
    // Stores a user system in one transaction: an edited one (idSis not 0) is deleted and stored
    // again under a key never given before, which idSis then holds; one that is no longer stored
    // is stored as new the same way. On failure nothing changes, idSis included.
    bool SalvaSistema(qint32& idSis, const QString& sistemaCombi, const QString& titolo, const QString& descrizione,
                      const QString& numeri, qint16 QtaNumeri, qint16 kColonne, qint16 nGiocate, qint16 iGaranzia);
    bool DelSistema(qint32 lIdSis);
    bool DelSistemaDetail(qint32 lID);

    // Sorts ascending by whole-number value, equal values keeping their order; an element that
    // is no whole number throws.
    void ArrNumbersSort(QList<Variant>& pvarArray);
    // The text from its first to its last decimal digit; empty when it holds no digit.
    QString CombiTextFilter(const QString& sCombi);
    // The distinct numbers of a combinations text, ascending, joined by ",".
    QString GetCombiNumbers(const QString& sCombi);
    // The text carried over onto other numbers: the i-th smallest number used becomes the i-th
    // item of sNumsNew. Empty (sCombiRes kept) when the counts differ.
    QStringList GetSisNumsConvert(const QString& sCombi, const QString& sNumsNew, QString& sCombiRes);
    // Every combination of iNumeroElementi items of the comma list, in lexicographic order of
    // positions, one per line; yields to the event loop after each line.
    QString CombinazioniIntegraliString(const QString& sNumeri, qint16 iNumeroElementi);
    QString CombinazioniIntegraliString(const QString& sNumeri, qint16 iNumeroElementi, qint32& nCombi);
    // C(n, k) as a floating-point value; 0 for k = 0 or k > n; 0 (logged) for k >= 13.
    double ContaCombinazioniIntegrali(qint16 nCifre, qint16 nComb);

private:
    void InitBitMasks();
    // Every k-combination of the positions 1..n, C rows of k columns in `index`; with `masks`
    // and n <= 32 also one bit mask per row. Returns C, 0 on failure.
    qint32 CombinazioniStrBit(qint16 n, qint16 k, std::vector<qint16>& index, std::vector<qint32>* masks = nullptr);
    cConnectionDB& connection() const;

    std::shared_ptr<cConnectionDB> m_connection;
    std::array<qint32, 32> bitMask{};
};
