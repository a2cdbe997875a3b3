#include "support/LossyRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

LossyRelay::LossyRelay(int lossPercent, uint32_t seed) : m_lossPercent(lossPercent), m_random(seed)
{
    m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
}

LossyRelay::~LossyRelay()
{
    close(m_socket);
}

void LossyRelay::Pump(int milliseconds)
{
    pollfd wait = {m_socket, POLLIN, 0};
    poll(&wait, 1, milliseconds);
    uint8_t buffer[2048];
    for (int i = 0; i < 4096; ++i)
    {
        const ssize_t got = recv(m_socket, buffer, sizeof buffer, 0);
        if (got < 14)
            return;
        if (Draw() % 100 < m_lossPercent)
            continue;
        if (m_corruptPercent > 0 && Draw() % 100 < m_corruptPercent)
        {
            size_t at = static_cast<size_t>(Draw()) % static_cast<size_t>(got - 2);
            at += at >= 12 ? 2 : 0;
            buffer[at] ^= static_cast<uint8_t>(1 + Draw() % 255);
        }
        if (m_alteration && Draw() % 100 < m_alterPercent)
            m_alteration(buffer, static_cast<size_t>(got), static_cast<uint32_t>(Draw()));
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<uint16_t>(buffer[12] | (buffer[13] << 8)));
        sendto(m_socket, buffer, static_cast<size_t>(got), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
}

int LossyRelay::Draw()
{
    m_random = m_random * 1103515245u + 12345u;
    return static_cast<int>(m_random >> 16);
}
