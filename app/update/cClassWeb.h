#pragma once
#include "clsXMLWeb.h"

#include <QString>

// The client of the update endpoint: asks it for the newest version and the installer's URL.
class cClassWeb {
public:
    // `endpoint` is the address of the update endpoint, without its query.
    explicit cClassWeb(const QString& endpoint);

    // The endpoint's answer to "?op=3" as text (a fresh HTTP client per call, text time-outs
    // from the update settings): "The operation timed out" after a time-out, "" after any other
    // failure. Label "cClassWeb.GetUpdateInfo()".
    QString GetUpdateInfo();
    // Stores the proxy and hands it to this object's own HTTP client (no caller uses it).
    void PROXY(const QString& proxyServer, const QString& proxyPort, const QString& userName, const QString& password);

    // How the last GetUpdateInfo ended: no answer at all, or an answer other than 200.
    bool lastRequestFailed() const { return m_failed; }
    const http::Result& lastResult() const { return m_last; }

private:
    QString m_endpoint;
    clsXMLWeb m_web;
    QString m_proxyServer, m_proxyPort, m_userName, m_password;
    bool m_failed = false;
    http::Result m_last;
};
