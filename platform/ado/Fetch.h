#pragma once
#include "runtime/Variant.h"
#include <QString>
#include <vector>

namespace ado {
class Connection;

struct FetchColumn {
    QString name;
    bool isDate = false;
};

struct FetchResult {
    std::vector<FetchColumn> columns;
    std::vector<std::vector<Variant>> rows;
    int changes = 0;
};

// Runs every statement of `sql`; the rows of the last statement that has columns are kept.
// Throws RtError when a statement fails (earlier statements have run).
void fetchAll(Connection& connection, const QString& sql, FetchResult& out);
} // namespace ado
