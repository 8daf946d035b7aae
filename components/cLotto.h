#pragma once
#include "cEstrazione.h"
#include "cStatistiche.h"
#include "ado/Recordset.h"
#include "runtime/Variant.h"

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class cConnectionDB;

// The draw archive as the program reads and changes it: the number search with its hit totals
// and statistics, the draw of a date (load, save, delete), the first and last draw dates, saved
// searches and the reload of the whole archive from a text file. Every statement runs through
// the connector handed in; failures go to "ErrTessaro.log". One thread uses an object.
class cLotto : public QObject {
    Q_OBJECT
public:
    explicit cLotto(QObject* parent = nullptr);
    ~cLotto() override;

    // Insert mode of UpdateTblStorico: 1 one statement per record, 2 one per 1000 records.
    short DbType() const { return m_dbType; }
    void setDbType(short v) { m_dbType = v; }
    std::shared_ptr<cConnectionDB> ActiveConnection() const { return m_connection; }
    // Holds the connector; when it is open, reloads the library's wheel table through it.
    void setActiveConnection(std::shared_ptr<cConnectionDB> connection);
    QString FileUpdate() const { return m_fileUpdate; }
    void setFileUpdate(const QString& v) { m_fileUpdate = v; }
    cStatistichePtr Statistiche() const { return m_statistiche; }
    void setStatistiche(cStatistichePtr v) { m_statistiche = std::move(v); }
    bool StatisticsIsActive() const { return m_statisticsIsActive; }
    void setStatisticsIsActive(bool v) { m_statisticsIsActive = v; }

    int Ambate() const { return m_ambate; }
    int Ambi() const { return m_ambi; }
    int Terni() const { return m_terni; }
    int Quaterne() const { return m_quaterne; }
    int Cinquine() const { return m_cinquine; }
    int ContaSortiteTrovate() const { return m_contaSortiteTrovate; }

    // Draw dates in the range (Empty, Null or "" dates: no bound) on wheel Ruota (1..11) or on
    // all wheels (12). -1 after a failure (label "cLotto.ContaEstrazioniStorico()").
    int ContaEstrazioniStorico(const Variant& dtDa = Variant(), const Variant& dtA = Variant(), short Ruota = 12);

    // The number search: the draw dates (columns dtEstr, concorsoNumero) on which at least
    // combinazioneTipo of the numbers of sNum came out on one wheel of sRuote between dtDa and dtA
    // (Empty or Null: no bound), newest first unless bSortASC; the hit totals by size are kept.
    // With an empty sNum (which sets bTutteLeEstrazioni) or bTutteLeEstrazioni every draw date of
    // the range. Nothing when the statement cannot run or a list is not a list of whole numbers or
    // of wheels. With StatisticsIsActive, also builds Statistiche.
    ado::RecordsetPtr LoadLottoEstr(const QString& sNum, short combinazioneTipo, const QString& sRuote, const Variant& dtDa,
                                    const Variant& dtA, bool& bTutteLeEstrazioni, bool bTutteLeRuote = false,
                                    bool bSortASC = false);

    // The date (a date value) of the nEstrazioniPrec-th most recent draw on or before daDataNow
    // (today when Empty); the empty value when there is none.
    Variant GetDataEstrazioneDaConta(int nEstrazioniPrec, const Variant& daDataNow = Variant());
    // Replaces the draw of c_estr's date by its 11 wheels in one transaction. Refuses (False, one
    // record, nothing written) a date that is not a date, a wheel table without aliases, and a
    // wheel whose numbers are not five whole numbers 1..90 without repeats (five 0s pass).
    bool SalvaEstrazione(const cEstrazione& c_estr);
    // Deletes every row of the date (True also when nothing matched).
    bool DelEstrazione(const Variant& dt);
    // Deletes the draws of all `dates` in one transaction: every one, or none (False). After each
    // date `deleted` gets the count so far; it runs inside the transaction and must not yield.
    bool DeleteDraws(const std::vector<Variant>& dates, const std::function<void(int deleted)>& deleted = {});
    cEstrazionePtr GetEstrazioneDaData(const Variant& dtEstr);
    // Last / first draw date as "DD/MM/YYYY"; "" for an empty archive; Empty when the statement fails.
    Variant GetMaxDateStorico();
    Variant GetMinDateStorico();

    // Saved searches (table tRicerche).
    ado::RecordsetPtr GetRicerchePersonalizzate(int idRicerca = -1, const Variant& dtSaveDa = Variant(),
                                                const Variant& dtSaveA = Variant());
    bool DeleteRicerchePersonalizzate(int lIdRicerca);
    // lIdRicerca 0 inserts under a key never given before; any other key updates that row.
    // `idStored`, when given, receives the key the search is stored under once it is stored.
    bool SaveRicerchePersonalizzate(int lIdRicerca, const QString& sDescRicerca, const QString& sNumeri,
                                    short iCombinazione, const QString& sRuote, const Variant& dtSave,
                                    const Variant& dtDa, const Variant& dtA, qint32* idStored = nullptr);

    // Replaces the whole archive with the records of FileUpdate ("*" between records, "#" between
    // fields). Every record is checked before the table is touched; the delete and the inserts run
    // in one transaction, so after any failure the archive is as it was and the result is False.
    bool UpdateTblStorico();

signals:
    void LoadingStart();
    void LoadingProgress(int recPos, int recCount);
    void LoadingEnd();

private:
    void ResetRicerca();
    void getEstrazioni(const QString& sNum, short combinazioneTipo, const QString& sRuote, const Variant& dtDa,
                       const Variant& dtA, bool& bTutteLeEstrazioni, bool bTutteLeRuote, bool bSortASC);
    ado::RecordsetPtr getEstrazioniDate(const QString& sNum, short combinazioneTipo, const QString& sRuote,
                                        const Variant& dtDa, const Variant& dtA, bool& bTutteLeEstrazioni,
                                        bool bTutteLeRuote, bool bSortASC);
    QString formatRuoteToSql(const QString& sRuote);
    void CaricaStatistiche();
    // The draw count of the statistics (ContaEstrazioniStorico on all wheels) from the draw dates
    // the outings load has read.
    int countDrawsOfOutings(const cDistanze& outings);
    cConnectionDB& connection() const;

    short m_dbType = 2;
    std::shared_ptr<cConnectionDB> m_connection;
    cStatistichePtr m_statistiche;
    bool m_tutteLeRuote = false;
    bool m_tutteLeEstrazioni = false;
    bool m_distanceSortAsc = false;
    QString m_fileUpdate;
    QString m_numeri;
    short m_numeriQta = 0;
    QString m_ruote;
    short m_combinazione = 0;
    Variant m_dataDa = Variant::null();
    Variant m_dataA = Variant::null();
    int m_contaSortiteTrovate = 0;
    int m_contaEstrazioniStorico = 0;
    int m_estrazioniConVincite = 0;
    int m_ambate = 0;
    int m_ambi = 0;
    int m_terni = 0;
    int m_quaterne = 0;
    int m_cinquine = 0;
    bool m_statisticsIsActive = false;
    // Rows of the last number search's hits, read by getEstrazioni for getEstrazioniDate.
    std::optional<std::vector<qint64>> m_hitIds;
    // Set by getEstrazioni for a search of every draw date: the rows found are counted from the
    // statement of getEstrazioniDate, which lists the same rows.
    bool m_countDrawDates = false;
};

using cLottoPtr = std::shared_ptr<cLotto>;
