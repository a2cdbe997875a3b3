#pragma once
// Where the storefront keeps each player's cloud files: the folder's
// users/NAME/cloud, or one hash per player on the server. File names are
// checked by the caller (StorefrontRemoteStorage.cpp).

#include <cstdint>
#include <vector>

class CloudStore
{
public:
    virtual ~CloudStore() = default;

    virtual bool Exists(const char* user, const char* file) = 0;
    // The size of a file of at most maxBytes; 0 when missing or larger.
    virtual int32_t Size(const char* user, const char* file, int32_t maxBytes) = 0;
    virtual bool Read(const char* user, const char* file, int32_t maxBytes, std::vector<uint8_t>& bytes) = 0;
    virtual bool Write(const char* user, const char* file, const void* data, int32_t size) = 0;
};
