/*
 * Derives a key from a password and XORs a picture's pixel bits in place with an XChaCha20
 * keystream from libsodium. The keystream always starts at block 0 for a given key, so calling
 * ScramblePixels twice with the same key restores the picture. Each row takes the next bytes of
 * one continuous stream, and the padding bits at the end of a row are left unchanged.
 */
#include "viewer/document/encrypt.h"

#include <sodium.h>

#include <stdexcept>
#include <vector>

#include "image/core/pixel_graphic.h"

namespace qv {

namespace {

// The salt string's length, without its terminator, must match the salt size crypto_pwhash
// expects.
static_assert(sizeof(kPixelKeySalt) - 1 == crypto_pwhash_SALTBYTES);
static_assert(kPixelKeyBytes == crypto_stream_xchacha20_KEYBYTES);

// sodium_init may be called repeatedly: it returns 1 once the library is already started, and only
// a negative result fails.
void StartSodium() {
  if (sodium_init() < 0) throw std::runtime_error("The encryption library could not start.");
}

// The keystream in whole 64-byte blocks, handed out a byte at a time in order.
class TKeystream {
 public:
  // pos_ starts at kChunk, so the first XorInto fills the buffer. The key is held by reference and
  // must outlive the stream.
  explicit TKeystream(const TPixelKey& key) : key_(key), buffer_(kChunk), pos_(kChunk) {}
  ~TKeystream() { WipeSecret(buffer_.data(), buffer_.size()); }

  void XorInto(uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      if (pos_ == kChunk) Refill();
      data[i] ^= buffer_[pos_++];
    }
  }

 private:
  // 16384 bytes, that is, 256 ChaCha blocks of 64 bytes each.
  static constexpr size_t kChunk = 64 * 256;

  void Refill() {
    static const uint8_t zeros[kChunk] = {};
    static const uint8_t nonce[crypto_stream_xchacha20_NONCEBYTES] = {};
    crypto_stream_xchacha20_xor_ic(buffer_.data(), zeros, kChunk, nonce, block_, key_.data());
    // The block counter advances 256 blocks per refill, so successive refills continue one
    // unbroken keystream.
    block_ += kChunk / 64;
    pos_ = 0;
  }

  const TPixelKey& key_;
  std::vector<uint8_t> buffer_;
  size_t pos_;
  uint64_t block_ = 0;
};

}  // namespace

void WipeSecret(void* data, size_t size) {
  // A null pointer or a size of zero does nothing.
  if (data && size) sodium_memzero(data, size);
}

TPixelKey DerivePixelKey(const std::string& password) {
  StartSodium();
  TPixelKey key{};
  // Argon2id with the interactive limits and a fixed salt, so the same password always yields the
  // same key.
  if (crypto_pwhash(key.data(), key.size(), password.data(), password.size(),
                    reinterpret_cast<const unsigned char*>(kPixelKeySalt),
                    crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                    crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("Not enough memory to derive the key from the password.");
  return key;
}

void ScramblePixels(TPixelGraphic& g, const TPixelKey& key,
                    const std::function<bool(int, int)>& progress) {
  StartSodium();
  g.Flush();
  const int h = g.Height();
  const uint64_t bits = uint64_t(g.Width()) * uint64_t(g.BitCount());
  // For example, a 10-pixel 1-bit row gives 10 bits: 1 whole byte plus 2 remaining bits.
  const size_t whole = size_t(bits / 8);
  const unsigned restBits = unsigned(bits % 8);
  TKeystream stream(key);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = g.ScanLine(y);
    stream.XorInto(row, whole);
    if (restBits) {
      // The last byte of a 1- or 4-bit row is shared with padding: only its pixel bits change.
      uint8_t k = 0;
      stream.XorInto(&k, 1);
      // With 2 remaining bits the mask is 0xFF00 >> 2, kept to a byte as 0xC0, so only the top two
      // pixel bits are flipped.
      row[whole] ^= uint8_t(k & (0xFF00u >> restBits));
    }
    // A progress callback that returns true stops the loop with an exception after the current
    // row.
    if (progress && progress(y, h)) throw std::runtime_error("Encrypt/Decrypt was stopped.");
  }
  g.Changed();
}

}  // namespace qv
