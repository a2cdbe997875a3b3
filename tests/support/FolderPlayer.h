#pragma once
// A player of a storefront folder that a test or fuzz target plays itself:
// its id, its published endpoint and key, and its online lock, so the link
// of the engine under test finds it live and can check its datagrams.
// Header-only, as the fuzz targets build without the test helpers.

#include "online/storefront/PeerSeal.h"
#include "online/storefront/StorefrontWire.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

class FolderPlayer
{
public:
    FolderPlayer(const std::string& platformFolder, const std::string& name, uint64_t id)
        : m_folder(platformFolder + "/users/" + name), m_id(id)
    {
        mkdir((platformFolder + "/users").c_str(), 0700);
        mkdir(m_folder.c_str(), 0700);
        m_keys.Make();
        Write("id", std::to_string(id) + "\n");
        Write("endpoint", "9 127.0.0.1 " + m_keys.PublicText() + "\n");
        m_lock = open((m_folder + "/online").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_lock >= 0)
            flock(m_lock, LOCK_EX | LOCK_NB);
    }
    ~FolderPlayer()
    {
        if (m_lock >= 0)
            close(m_lock);
    }
    FolderPlayer(const FolderPlayer&) = delete;
    FolderPlayer& operator=(const FolderPlayer&) = delete;

    uint64_t Id() const { return m_id; }
    const PeerKeyPair& Keys() const { return m_keys; }

    // Starts the session with the engine whose endpoint file holds `endpoint` ("PORT ADDRESS KEY").
    bool Meet(const std::string& endpoint)
    {
        const size_t key = endpoint.rfind(' ');
        uint8_t peerKey[kPeerKeyBytes];
        m_port = static_cast<uint16_t>(atoi(endpoint.c_str()));
        return key != std::string::npos &&
               PeerKeyFromText(endpoint.substr(key + 1, 2 * kPeerKeyBytes), peerKey) &&
               m_seal.Start(m_keys, peerKey);
    }

    // The game's bytes sealed and framed as this player's link sends them to the engine met.
    std::vector<uint8_t> Framed(const std::string& game) { return FramedAs(m_id, game); }
    // The same, claiming another sender's id in the frame and the seal.
    std::vector<uint8_t> FramedAs(uint64_t sender, const std::string& game)
    {
        std::vector<uint8_t> body(game.begin(), game.end());
        body.resize(game.size() + kPeerSealBytes);
        body.resize(m_seal.Seal(sender, body.data(), game.size()));
        std::vector<uint8_t> wire(kStorefrontWireHeaderBytes + body.size());
        wire.resize(StorefrontWireFrame(sender, m_port, body.data(), body.size(), wire.data()));
        return wire;
    }

private:
    void Write(const char* file, const std::string& text) const
    {
        if (FILE* out = fopen((m_folder + "/" + file).c_str(), "w"))
        {
            fputs(text.c_str(), out);
            fclose(out);
        }
    }

    std::string m_folder;
    uint64_t m_id;
    PeerKeyPair m_keys;
    PeerSeal m_seal;
    uint16_t m_port = 0;
    int m_lock = -1;
};
