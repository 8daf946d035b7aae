#pragma once
#include "cDistanze.h"
#include "runtime/Variant.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class cConnectionDB;

// The description and outcome of one number search, with the probabilities printed beside it:
// theoretical and effective percentage, expected draws per hit, binomial coefficients. Owns the
// cDistanze of the search's outings.
class cStatistiche {
public:
    cStatistiche();

    cDistanzePtr Distanze() const { return m_distanze; }
    std::shared_ptr<cConnectionDB> ActiveConnection() const { return m_connection; }
    // Holds the connector and hands it to Distanze.
    void setActiveConnection(std::shared_ptr<cConnectionDB> connection);

    int EstrAmbate() const { return m_ambate; }
    void setEstrAmbate(int v) { m_ambate = v; }
    int EstrAmbi() const { return m_ambi; }
    void setEstrAmbi(int v) { m_ambi = v; }
    int EstrTerni() const { return m_terni; }
    void setEstrTerni(int v) { m_terni = v; }
    int EstrQuaterne() const { return m_quaterne; }
    void setEstrQuaterne(int v) { m_quaterne = v; }
    int EstrCinquine() const { return m_cinquine; }
    void setEstrCinquine(int v) { m_cinquine = v; }
    short EstrNumeriGiocatiQta() const { return m_numeriGiocatiQta; }
    void setEstrNumeriGiocatiQta(short v) { m_numeriGiocatiQta = v; }
    QString EstrNumeriString() const { return m_numeriString; }
    // Also sets EstrNumeriGiocatiQta to the number of comma-separated items (empty ones count)
    // when the text is not blank.
    void setEstrNumeriString(const QString& v);
    QString EstrRuoteString() const { return m_ruoteString; }
    // Same rule for EstrRuoteGiocateQta.
    void setEstrRuoteString(const QString& v);
    short EstrRuoteGiocateQta() const { return m_ruoteGiocateQta; }
    void setEstrRuoteGiocateQta(short v) { m_ruoteGiocateQta = v; }
    int EstrContaCombinazioniTrovate() const { return m_contaCombinazioniTrovate; }
    void setEstrContaCombinazioniTrovate(int v) { m_contaCombinazioniTrovate = v; }
    short EstrCombinazione() const { return m_combinazione; }
    void setEstrCombinazione(short v) { m_combinazione = v; }
    Variant DataDa() const { return m_dataDa; }
    void setDataDa(const Variant& v) { m_dataDa = v; }
    Variant DataA() const { return m_dataA; }
    void setDataA(const Variant& v) { m_dataA = v; }
    int EstrContaSortiteTrovate() const { return m_contaSortiteTrovate; }
    void setEstrContaSortiteTrovate(int v) { m_contaSortiteTrovate = v; }
    int EstrContaTutteLeEstrazioniNelleDate() const { return m_contaTutteNelleDate; }
    void setEstrContaTutteLeEstrazioniNelleDate(int v) { m_contaTutteNelleDate = v; }
    int EstrContaTutteLeEstrazioniSortiteNelleDate() const { return m_contaSortiteNelleDate; }
    void setEstrContaTutteLeEstrazioniSortiteNelleDate(int v) { m_contaSortiteNelleDate = v; }

    // Percentage chance that one draw shows, on at least one of QtaRuoteGiocate wheels, kComb or
    // more of QtaNumeriGiocati played numbers. Label "cStatistiche.CalcolaPercTeorica()", 0.
    double CalcolaPercTeorica(short QtaNumeriGiocati, short kComb, short QtaRuoteGiocate) const;
    // 100 / the theoretical (or effective) percentage; -1 when that is 0.
    double CalcolaNumEstrDaPerc(bool bEffettiva = false) const;
    // Draws of the period with hits / draws of the period x 100; 0 without draws.
    // Label "cStatistiche.EstrCalcolaPercEffettiva()", 0.
    double EstrCalcolaPercEffettiva() const;
    // The k-combinations of the played numbers as texts, in lexicographic order; yields after
    // each. Nothing on failure (label "cStatistiche.CombinazioniSempliciString()").
    std::optional<QStringList> CombinazioniSempliciString() const;
    // C(nCifre, nComb) by the product form; 0 when nComb < 1 or nCifre < nComb.
    double CalcolaCombSemplici(short nCifre, short nComb) const;

private:
    // All k-combinations of 1..n in lexicographic order. Label "cStatistiche.CombinazioniS()".
    bool CombinazioniS(short n, short k, std::vector<std::vector<int>>& table) const;

    cDistanzePtr m_distanze;
    std::shared_ptr<cConnectionDB> m_connection;
    QString m_numeriString;
    short m_numeriGiocatiQta = 0;
    QString m_ruoteString;
    short m_ruoteGiocateQta = 0;
    short m_combinazione = 0;
    Variant m_dataDa = Variant::null();
    Variant m_dataA = Variant::null();
    int m_ambate = 0;
    int m_ambi = 0;
    int m_terni = 0;
    int m_quaterne = 0;
    int m_cinquine = 0;
    int m_contaCombinazioniTrovate = 0;
    int m_contaSortiteTrovate = 0;
    int m_contaTutteNelleDate = 0;
    int m_contaSortiteNelleDate = 0;
};

using cStatistichePtr = std::shared_ptr<cStatistiche>;
