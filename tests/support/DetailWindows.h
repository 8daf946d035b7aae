#pragma once
// The two windows that show one draw's detail, as their lists open them.
#include "ArchiveText.h"
#include "archive/frmRicercaDettaglio.h"
#include "cirrato/window/fCirratoDetail.h"

#include <QWidget>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace windowtest {

// The two detail windows, each made for the archive's newest draw, with their names.
inline std::vector<std::pair<const char*, std::function<QWidget*()>>> detailWindows()
{
    const auto& rows = testsupport::archiveRows();
    const QString newest = std::max_element(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.date < b.date; })
                               ->date.toString(QStringLiteral("dd/MM/yyyy"));
    return {
        {"frmRicercaDettaglio",
         [newest] {
             auto* d = new frmRicercaDettaglio;
             d->dtRicerca = newest;
             return d;
         }},
        {"fCirratoDetail",
         [newest] {
             auto* d = new fCirratoDetail;
             d->dtRicerca = newest;
             d->s_ruote = QStringLiteral("BA,CA,FI");
             return d;
         }},
    };
}

} // namespace windowtest
