#pragma once
// Shared helpers of the archive-update and update-check tests: the status line, update settings
// pointed at the local server, snapshots of storico and an Ed25519 key pair.
#include "LocalHttpServer.h"
#include "BoxesAndLog.h"
#include "TestSupport.h"
#include "update/UpdateSettings.h"

#include "connector/cConnectionDB.h"

#include <QCryptographicHash>
#include <QStringList>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace updatetest {

// The status line as a list of "text|icon" writes.
struct Status {
    QStringList writes;
    std::function<void(const QString&, const QString&)> sink()
    {
        return [this](const QString& t, const QString& i) { writes << t + u'|' + i; };
    }
    QString last() const { return writes.isEmpty() ? QString() : writes.last(); }
};

// Update settings for one test; the build settings come back afterwards.
struct Settings {
    UpdateSettings s = buildUpdateSettings();
    Settings()
    {
        s.requestTimeouts = {1000, 1000, 400, 400};
        s.downloadTimeouts = {1000, 1000, 400, 400};
        apply();
    }
    void apply() { setUpdateSettings(s); }
    ~Settings() { resetUpdateSettings(); }
};

// Every row of storico in id order, one text per row.
inline QStringList storicoRows(cConnectionDB& cn, const QString& where = {})
{
    QStringList rows;
    const ado::RecordsetPtr rs = cn.rsGetSQL(QStringLiteral("SELECT concorsoNumero,dtEstr,ruota,estr1,estr2,estr3,estr4,estr5 FROM storico ")
                                             + where + QStringLiteral(" ORDER BY id"));
    if (!rs)
        return {QStringLiteral("<query failed>")};
    for (rs->MoveFirst(); rs->RecordCount() > 0 && !rs->EOF_(); rs->MoveNext()) {
        QStringList f;
        for (int i = 0; i < 8; ++i)
            f << (i == 1 ? rs->value(i).toDate().toString(Qt::ISODate) : rs->value(i).toText());
        rows << f.join(u' ');
    }
    return rows;
}

// A digest of every column of every row of storico, ids included.
inline QString storicoChecksum(cConnectionDB& cn)
{
    const ado::RecordsetPtr rs = cn.rsGetSQL(QStringLiteral(
        "SELECT group_concat(id||','||ifnull(concorsoNumero,'')||','||ifnull(dtEstr,'')||','||ifnull(ruota,'')||','||ifnull(estr1,'')"
        "||','||ifnull(estr2,'')||','||ifnull(estr3,'')||','||ifnull(estr4,'')||','||ifnull(estr5,''),';') FROM (SELECT * FROM storico ORDER BY id)"));
    if (!rs || rs->EOF_())
        return QStringLiteral("<query failed>");
    return QString::fromLatin1(QCryptographicHash::hash(rs->value(0).toText().toUtf8(), QCryptographicHash::Sha256).toHex());
}

inline int storicoCount(cConnectionDB& cn)
{
    const ado::RecordsetPtr rs = cn.rsGetSQL(QStringLiteral("SELECT count(*) FROM storico"));
    return rs ? rs->value(0).toInt() : -1;
}

// A fresh Ed25519 key pair: the public key as PEM, and a signer.
class KeyPair {
public:
    KeyPair()
    {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &m_key);
        EVP_PKEY_CTX_free(ctx);
    }
    ~KeyPair() { EVP_PKEY_free(m_key); }
    KeyPair(const KeyPair&) = delete;
    KeyPair& operator=(const KeyPair&) = delete;

    QString publicPem() const
    {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, m_key);
        char* data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        const QString pem = QString::fromLatin1(data, int(n));
        BIO_free(bio);
        return pem;
    }
    QByteArray sign(const QByteArray& message) const
    {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, m_key);
        size_t len = 64;
        QByteArray sig(64, '\0');
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                       reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()));
        EVP_MD_CTX_free(ctx);
        sig.resize(qsizetype(len));
        return sig;
    }

private:
    EVP_PKEY* m_key = nullptr;
};

} // namespace updatetest
