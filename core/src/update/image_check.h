#pragma once

#include <openssl/types.h>

#include <array>
#include <memory>
#include <span>
#include <string_view>

#include "error/error.h"

// Whether an update image is the one the application's maker signed: its SHA-256 against the
// announced digest, then the ECDSA P-256 signature against the public key built into the application.
namespace ombrivale::update {

using Sha256 = std::array<unsigned char, 32>;

// The SHA-256 of bytes fed in pieces, so an image is hashed while it streams by and never has to be
// held whole.
class Sha256Hasher {
public:
    static Result<Sha256Hasher> create();

    void update(std::span<const unsigned char> bytes);
    Sha256 finish();

private:
    struct ContextDeleter {
        void operator()(EVP_MD_CTX* ctx) const;
    };
    explicit Sha256Hasher(std::unique_ptr<EVP_MD_CTX, ContextDeleter> ctx) : ctx_(std::move(ctx)) {}

    std::unique_ptr<EVP_MD_CTX, ContextDeleter> ctx_;
};

// What was announced for an image: its digest in hexadecimal and the standard base64 of its
// DER-encoded signature.
struct Announced {
    std::string_view sha256;
    std::string_view signature;
};

// Checks, in this order and failing at the first: the announced digest reads as hexadecimal and
// equals `digest`; the signature and the key read as base64; the key ends in an uncompressed P-256
// point (its SubjectPublicKeyInfo header, if any, is not examined); the signature verifies over the
// image whose digest is `digest`. Surrounding white space of the three texts is ignored.
Result<void> check_image(const Sha256& digest, const Announced& announced, std::string_view public_key);

}  // namespace ombrivale::update
