#pragma once
#include "connector/cConnectionDB.h"

#include <QStringList>

namespace tessaro {

// Rolls back a transaction its owner began, unless the owner finished it.
class OwnTransaction {
public:
    explicit OwnTransaction(cConnectionDB& cn) : m_cn(cn) {}
    ~OwnTransaction()
    {
        if (!m_finished)
            m_cn.rollbackTransaction();
    }
    OwnTransaction(const OwnTransaction&) = delete;
    OwnTransaction& operator=(const OwnTransaction&) = delete;
    bool commit()
    {
        m_finished = true;
        return m_cn.commitTransaction();
    }
    void rollback()
    {
        m_finished = true;
        m_cn.rollbackTransaction();
    }

private:
    cConnectionDB& m_cn;
    bool m_finished = false;
};

// Runs `statements` in one transaction: all are stored, or none (false, logged by the connector).
inline bool executeTogether(cConnectionDB& cn, const QStringList& statements)
{
    if (!cn.beginTransaction())
        return false;
    OwnTransaction tx(cn);
    for (const QString& statement : statements)
        if (!cn.Execute(statement))
            return false;
    return tx.commit();
}

} // namespace tessaro
