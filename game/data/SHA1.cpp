/*
 * Computes a SHA-1 digest over bytes fed in pieces. The input overloads all end in one byte loop,
 * which fills a 64-byte block and mixes each full block into five running words, so memory use
 * does not grow with the message. Result pads and closes the message once and then repeats the
 * same words; Reset must come before another message.
 */
#include "game/data/SHA1.h"

namespace {

// bits must be 1 to 31, since a shift by 32 is undefined; the callers pass 1, 5 and 30.
inline std::uint32_t rotl(std::uint32_t v, int bits) { return (v << bits) | (v >> (32 - bits)); }

}  // namespace

SHA1::SHA1() { Reset(); }

SHA1::~SHA1() = default;

void SHA1::Reset() {
  digestWords[0] = 0x67452301u;
  digestWords[1] = 0xEFCDAB89u;
  digestWords[2] = 0x98BADCFEu;
  digestWords[3] = 0x10325476u;
  digestWords[4] = 0xC3D2E1F0u;
  bitCountLow = 0;
  bitCountHigh = 0;
  blockIndex = 0;
  computed = false;
  corrupted = false;
}

void SHA1::Input(const unsigned char* message, unsigned length) {
  if (length == 0) return;
  if (computed || corrupted) {
    // Stays set until Reset, so Result keeps failing instead of giving the digest of a part of the
    // input.
    corrupted = true;
    return;
  }
  for (unsigned i = 0; i < length && !corrupted; ++i) {
    block[blockIndex++] = message[i];
    bitCountLow += 8;
    // The low word wraps to 0 after 2^32 bits, which carries one into the high word.
    if (bitCountLow == 0) {
      ++bitCountHigh;
      if (bitCountHigh == 0) corrupted = true;  // 2^64 bits or more
    }
    if (blockIndex == 64) ProcessMessageBlock();
  }
}

void SHA1::Input(const char* message, unsigned length) {
  Input(reinterpret_cast<const unsigned char*>(message), length);
}

void SHA1::Input(unsigned char byte) { Input(&byte, 1); }

void SHA1::Input(char byte) { Input(reinterpret_cast<const unsigned char*>(&byte), 1); }

SHA1& SHA1::operator<<(const char* message) {
  while (*message) Input(*message++);
  return *this;
}

SHA1& SHA1::operator<<(const unsigned char* message) {
  while (*message) Input(*message++);
  return *this;
}

SHA1& SHA1::operator<<(char byte) {
  Input(byte);
  return *this;
}

SHA1& SHA1::operator<<(unsigned char byte) {
  Input(byte);
  return *this;
}

bool SHA1::Result(std::uint32_t* digest) {
  if (corrupted) return false;
  if (!computed) {
    PadMessage();
    computed = true;
  }
  for (int i = 0; i < 5; ++i) digest[i] = digestWords[i];
  return true;
}

void SHA1::PadMessage() {
  block[blockIndex++] = 0x80;
  // The last 8 bytes hold the length. A 55-byte message and its marker end at 56 and fit; a
  // 56-byte one reaches 57 and needs a second block.
  if (blockIndex > 56) {
    while (blockIndex < 64) block[blockIndex++] = 0;
    ProcessMessageBlock();
  }
  while (blockIndex < 56) block[blockIndex++] = 0;
  // Big-endian count of message bits, without the padding, which bypasses Input: for "abc" it is
  // 24, so block[63] is 24.
  for (int i = 0; i < 4; ++i) {
    block[56 + i] = static_cast<unsigned char>(bitCountHigh >> (24 - 8 * i));
    block[60 + i] = static_cast<unsigned char>(bitCountLow >> (24 - 8 * i));
  }
  ProcessMessageBlock();
}

void SHA1::ProcessMessageBlock() {
  static const std::uint32_t K[4] = {0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu, 0xCA62C1D6u};
  std::uint32_t W[80];
  for (int t = 0; t < 16; ++t) {
    W[t] = (std::uint32_t(block[t * 4]) << 24) | (std::uint32_t(block[t * 4 + 1]) << 16) |
           (std::uint32_t(block[t * 4 + 2]) << 8) | std::uint32_t(block[t * 4 + 3]);
  }
  for (int t = 16; t < 80; ++t) W[t] = rotl(W[t - 3] ^ W[t - 8] ^ W[t - 14] ^ W[t - 16], 1);

  std::uint32_t A = digestWords[0], B = digestWords[1], C = digestWords[2], D = digestWords[3],
                E = digestWords[4];
  for (int t = 0; t < 80; ++t) {
    std::uint32_t f;
    // Rounds 20-39 and 60-79 both use parity.
    if (t < 20)
      f = (B & C) | (~B & D);
    else if (t < 40)
      f = B ^ C ^ D;  // NOLINT(bugprone-branch-clone)
    else if (t < 60)
      f = (B & C) | (B & D) | (C & D);
    else
      f = B ^ C ^ D;
    std::uint32_t temp = rotl(A, 5) + f + E + W[t] + K[t / 20];
    E = D;
    D = C;
    C = rotl(B, 30);
    B = A;
    A = temp;
  }
  digestWords[0] += A;
  digestWords[1] += B;
  digestWords[2] += C;
  digestWords[3] += D;
  digestWords[4] += E;
  blockIndex = 0;
}
