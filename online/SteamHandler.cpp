/*
 * Accepts every incoming peer-to-peer session request from the platform and records session
 * failures for later handling. The failure callback only stores the remote id in a fixed array.
 * ProcessConnectFailures, called from the caller's own loop, resets each connection found for
 * those ids and then empties the list. Failures beyond kMaxFailedPeers that arrive before the next
 * processing are dropped.
 */
#include "online/SteamHandler.h"

#include "core/LogError.h"

#include "online/Connection.h"
#include "online/ConnectionManager.h"

#include <memory>

SteamHandler::SteamHandler()
    : m_sessionRequest(this, &SteamHandler::OnSessionRequest),
      m_sessionConnectFail(this, &SteamHandler::OnSessionConnectFail)
{
}

void SteamHandler::OnSessionRequest(P2PSessionRequest_t* request)
{
    SteamNetworking()->AcceptP2PSessionWithUser(request->m_steamIDRemote);
}

void SteamHandler::OnSessionConnectFail(P2PSessionConnectFail_t* failure)
{
    if (m_failedCount < kMaxFailedPeers)
        m_failedPeers[m_failedCount++] = failure->m_steamIDRemote;
}

void SteamHandler::ProcessConnectFailures()
{
    // Ids with no connection are skipped but still cleared below.
    for (int i = 0; i < m_failedCount; ++i)
        if (Connection* connection = GetConnectionManager().Find(m_failedPeers[i]))
        {
            // A live connection closed for the platform's word is told, as a
            // channel's own loss is: a peer never leaves the game without a line.
            if (!connection->IsClosed())
                LogError("Connection %d to peer %llu lost: the platform cannot reach the peer\n",
                         connection->ConnectionId(), static_cast<unsigned long long>(m_failedPeers[i]));
            // A connection that is already closed is reset without a log line.
            connection->Reset();
        }
    m_failedCount = 0;
}

namespace
{
std::unique_ptr<SteamHandler> g_handler;
} // namespace

void SteamHandlerStart()
{
    // Start does nothing when a handler exists. Stop destroys it, which unregisters its callbacks.
    if (!g_handler)
        g_handler = std::make_unique<SteamHandler>();
}

void SteamHandlerStop()
{
    g_handler.reset();
}

SteamHandler* GetSteamHandler()
{
    return g_handler.get();
}
