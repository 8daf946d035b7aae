#pragma once
#include "RuoteNumeri.h"
#include "runtime/Variant.h"

#include <QString>
#include <array>
#include <memory>
#include <optional>

class cConnectionDB;

// Outing counts, outing percentages and current lateness of every number on every wheel over a
// period, each with its ranked list. One object serves the loads of one window request.
// Loads and getters trap their failures (a record in the library's log, result 0 or nothing);
// a load that fails cannot be told from an empty one. The scans yield to the event loop per row.
class cFrequenza {
public:
    struct TopTenItem {
        qint16 Numero = 0;
        qint16 Ruota = 0; // wheel number
        qint16 Valore = 0;
    };
    struct TopTenItemAVG {
        qint16 Numero = 0;
        qint16 Ruota = 0;
        float Valore = 0;
    };

    cFrequenza() = default;
    cFrequenza(const cFrequenza&) = delete;
    cFrequenza& operator=(const cFrequenza&) = delete;

    std::shared_ptr<cConnectionDB> ActiveConnection() const;
    // Keeps the connector; when it is open, reloads the library's wheel table from it.
    void setActiveConnection(std::shared_ptr<cConnectionDB> connection);

    qint32 GetRitNum(qint16 Numero, const Variant& Ruota) const;
    qint32 GetFrqNum(qint16 Numero, const Variant& Ruota) const;
    float GetFrqNumAVG(qint16 Numero, const Variant& Ruota) const;

    qint16 GetFrqTopTenERuotaAVG(qint16 Index) const;
    qint16 GetFrqTopTenNumeroAVG(qint16 Index) const;
    float GetFrqTopTenAVG(qint16 Index) const;
    qint16 GetRitTopTenERuota(qint16 Index) const;
    qint16 GetRitTopTenNumero(qint16 Index) const;
    qint16 GetRitTopTen(qint16 Index) const;
    qint16 GetFrqTopTenERuota(qint16 Index) const;
    qint16 GetFrqTopTenNumero(qint16 Index) const;
    qint16 GetFrqTopTen(qint16 Index) const;

    // Period bounds are dates or "DD/MM/YYYY" texts; Empty (missing) or Null = no bound.
    // sRuote: comma list of wheel aliases; empty = all wheels.
    void LoadRitardi(const Variant& dtDa = Variant(), const Variant& dtA = Variant(), const QString& sRuote = {});
    void LoadFrequenzaMedia(const Variant& dtDa = Variant(), const Variant& dtA = Variant(), const QString& sRuote = {});
    void LoadFrequenti(const Variant& dtDa = Variant(), const Variant& dtA = Variant(), const QString& sRuote = {});

private:
    using Top = std::array<TopTenItem, 90>;
    using TopAVG = std::array<TopTenItemAVG, 90>;

    // Conditions of a load joined with " AND ": date bounds on `column`, wheels as "ruota=" terms
    // (delays) or "st.ruota IN(" terms (frequencies). Empty optional: the wheel list was refused.
    static std::optional<QString> filterOf(const Variant& dtDa, const Variant& dtA, const QString& sRuote, bool frequency);
    cConnectionDB& connection() const;
    // Field of entry `Index` of a ranked list: 0 for an index outside the list, a failure
    // (logged under `label`, result 0) when the list was never loaded.
    template <class List, class Get>
    auto ranked(const char* label, qint16 Index, const std::optional<List>& list, Get get) const -> decltype(get((*list)[0]));

    std::shared_ptr<cConnectionDB> m_connection;
    qint16 m_topFirst = 0;
    qint16 m_topLast = 89;
    std::optional<tessaro::TabRuoteNumeri<qint16>> tabRitardi;
    std::optional<tessaro::TabRuoteNumeri<qint16>> tabFrequenze;
    std::optional<tessaro::TabRuoteNumeri<float>> tabFrequenzeAVG;
    std::optional<Top> topRitardi;
    std::optional<Top> topFrequenze;
    std::optional<TopAVG> topFrequenzeAVG;
};
