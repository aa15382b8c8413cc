// Encrypt/Decrypt's pixel work: the pixel bytes are XORed with a keystream, so applying it
// twice with one password gives the picture back exactly and another password does not.
//
// The key is Argon2id (libsodium's crypto_pwhash, interactive limits) over the password's
// UTF-8 bytes and the fixed 16-byte salt kPixelKeySalt; the salt is fixed on purpose, as the
// same password must always give the same key. The keystream is XChaCha20 under that key
// with an all-zero nonce, taken row by row from the top, over the bytes that hold pixels
// (row padding stays as it is). This scrambles the pixels; it is not file encryption.
// No Qt: runs on a worker.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace qv {

class TPixelGraphic;

inline constexpr char kPixelKeySalt[17] = "QvViewer pixels!";  // 16 bytes used
constexpr size_t kPixelKeyBytes = 32;
using TPixelKey = std::array<uint8_t, kPixelKeyBytes>;

// Derives the key; raises std::runtime_error when libsodium cannot start or lacks memory.
// The caller wipes both the password and the key when done (WipeSecret).
TPixelKey DerivePixelKey(const std::string& password);
void WipeSecret(void* data, size_t size);

// XORs the keystream into the pixels. `progress(row, rows)` may return true to stop, which
// raises std::runtime_error (the picture is then half done: run it on a copy).
void ScramblePixels(TPixelGraphic& graphic, const TPixelKey& key,
                    const std::function<bool(int, int)>& progress = {});

}  // namespace qv
