/*
 * Sends the update endpoint one fixed query and keeps how it ended in m_failed and m_last, since
 * the returned text alone cannot tell an error page from a real answer.
 */
#include "cClassWeb.h"

#include "UpdateSettings.h"
#include "core/mFunctions.h"

cClassWeb::cClassWeb(const QString& endpoint) : m_endpoint(endpoint) {}

QString cClassWeb::GetUpdateInfo()
{
    // Failure is assumed until the request has ended, so an exception on the way leaves m_failed
    // true.
    m_failed = true;
    m_last = http::Result();
    try {
        clsXMLWeb web;
        web.setTextTimeouts(updateSettings().requestTimeouts);
        QString url = m_endpoint + QStringLiteral("?op=3");
        const QString reply = web.GetDataAsString(url);
        m_last = web.lastResult();
        m_failed = !m_last.ok() || m_last.status != 200;
        return reply;
    } catch (const std::exception&) {
        QString label = QStringLiteral("cClassWeb.GetUpdateInfo()");
        mFunctions::LogError(label);
        return QString();
    }
}

void cClassWeb::PROXY(const QString& proxyServer, const QString& proxyPort, const QString& userName, const QString& password)
{
    m_proxyServer = proxyServer;
    m_proxyPort = proxyPort;
    m_userName = userName;
    m_password = password;
    if (!proxyServer.isEmpty())
        m_web.PROXY(proxyServer, proxyPort, userName, password);
}
