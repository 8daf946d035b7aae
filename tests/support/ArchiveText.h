#pragma once
// The shipped archive text read with plain code, no SQL: what tests check the program's results
// against.
#include "TestSupport.h"

#include <QDate>
#include <QFile>
#include <QStringList>
#include <array>
#include <vector>

namespace testsupport {

// One line of the archive text: a draw of one wheel.
struct ArchiveRow {
    QDate date;
    QString wheel; // the wheel's alias as written in the text ("BA", ..., "RN")
    std::array<int, 5> numbers{};
};

// Every line of data/storico.txt, in the text's order (oldest first).
inline const std::vector<ArchiveRow>& archiveRows()
{
    static const std::vector<ArchiveRow> rows = [] {
        std::vector<ArchiveRow> out;
        QFile f(sourcePath(QStringLiteral("data/storico.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        while (!f.atEnd()) {
            const QStringList fields = QString::fromLatin1(f.readLine()).trimmed().split(u'\t');
            if (fields.size() < 7)
                continue;
            ArchiveRow r;
            r.date = QDate::fromString(fields[0], QStringLiteral("yyyy/MM/dd"));
            r.wheel = fields[1];
            for (int i = 0; i < 5; ++i)
                r.numbers[size_t(i)] = fields[i + 2].toInt();
            out.push_back(r);
        }
        return out;
    }();
    return rows;
}

} // namespace testsupport
