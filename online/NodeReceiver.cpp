/*
 * Forwards each received payload to the connection maker and records a lost connection's reason.
 */
#include "online/NodeReceiver.h"

#include "online/ConnectionMaker.h"

void NodeReceiver::OnReceive(const uint8_t* bytes, int length)
{
    GetConnectionMaker().HandlePayload(*this, bytes, length);
}

void NodeReceiver::OnConnectionLost(int reason)
{
    m_lost = 1;
    m_lostReason = reason;
}
