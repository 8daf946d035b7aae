#pragma once
#include <QByteArray>
#include <QString>

namespace ado {

// A binary buffer that is loaded from and saved to files. Failures throw RtError.
class Stream {
public:
    enum Type { Binary = 1, Text = 2 };
    enum SaveOptions { CreateNotExist = 1, CreateOverWrite = 2 };

    void setType(int type) { m_type = type; }
    int Type() const { return m_type; }
    void Open();
    void Close();
    bool isOpen() const { return m_open; }
    void LoadFromFile(const QString& path);
    // Reads `count` bytes from the current position (-1 = all the rest).
    QByteArray Read(qint64 count = -1);
    void Write(const QByteArray& bytes);
    // Writes the buffer to `path`: through a temporary name, renamed when complete.
    void SaveToFile(const QString& path, int options = CreateNotExist);
    qint64 Size() const { return m_data.size(); }
    const QByteArray& data() const { return m_data; }

private:
    void requireOpen() const;
    int m_type = Binary;
    bool m_open = false;
    QByteArray m_data;
    qint64 m_pos = 0;
};

} // namespace ado
