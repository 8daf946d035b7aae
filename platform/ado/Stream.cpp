/*
 * Holds a block of bytes in memory with one position shared by reading and writing, and moves it
 * whole from and to files. Open must come first, and both Open and Close empty the buffer. The
 * position stays between 0 and the buffer's size.
 */
#include "Stream.h"
#include "runtime/RtError.h"

#include <QFile>
#include <QSaveFile>

namespace ado {

void Stream::requireOpen() const
{
    if (!m_open)
        throw RtError(3704, QStringLiteral("Operation is not allowed when the object is closed."), QStringLiteral("Stream"));
}

void Stream::Open()
{
    if (m_open)
        throw RtError(3705, QStringLiteral("Operation is not allowed when the object is open."), QStringLiteral("Stream"));
    m_open = true;
    m_data.clear();
    m_pos = 0;
}

void Stream::Close()
{
    requireOpen();
    m_open = false;
    m_data.clear();
    m_pos = 0;
}

void Stream::LoadFromFile(const QString& path)
{
    requireOpen();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw RtError(3002, QStringLiteral("File could not be opened."), QStringLiteral("Stream"));
    m_data = f.readAll();
    m_pos = 0;
}

QByteArray Stream::Read(qint64 count)
{
    requireOpen();
    // A negative count takes all that is left. With 10 bytes and the position at 7, Read(5)
    // returns 3 bytes.
    const qint64 n = count < 0 ? m_data.size() - m_pos : std::min<qint64>(count, m_data.size() - m_pos);
    QByteArray out = m_data.mid(m_pos, n);
    m_pos += n;
    return out;
}

void Stream::Write(const QByteArray& bytes)
{
    requireOpen();
    // Overwrites from the position and grows the buffer as needed: 5 bytes written at 8 of 10
    // replace 2 and leave 13.
    m_data.replace(m_pos, std::min<qint64>(bytes.size(), m_data.size() - m_pos), bytes);
    m_pos += bytes.size();
}

void Stream::SaveToFile(const QString& path, int options)
{
    requireOpen();
    if (options != CreateOverWrite && QFile::exists(path))
        throw RtError(3004, QStringLiteral("Write to file failed."), QStringLiteral("Stream"));
    // QSaveFile replaces the target at commit, so a failed write leaves an existing file as it
    // was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(m_data) != m_data.size() || !f.commit())
        throw RtError(3004, QStringLiteral("Write to file failed."), QStringLiteral("Stream"));
}

} // namespace ado
