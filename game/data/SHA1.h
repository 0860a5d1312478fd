// SHA1: the FIPS 180-1 SHA-1 digest, fed byte by byte, used by SaveHelper for
// the digests of saved values. One object per digest: after Result() any more
// input corrupts it. No dependencies.
#pragma once

#include <cstdint>

class SHA1 {
 public:
  SHA1();
  virtual ~SHA1();

  // Back to the initial state: FIPS 180-1 chaining values, empty message.
  void Reset();

  // Feeds length bytes in order; a length of 0 does nothing. Input after
  // Result(), or past 2^64 - 1 bits, corrupts the object.
  void Input(const unsigned char* message, unsigned length);
  void Input(const char* message, unsigned length);
  void Input(unsigned char byte);
  void Input(char byte);

  // Feeds every byte before the terminating zero.
  SHA1& operator<<(const char* message);
  SHA1& operator<<(const unsigned char* message);
  SHA1& operator<<(char byte);
  SHA1& operator<<(unsigned char byte);

  // Copies H0..H4 into digest, finishing the digest on the first call.
  // False (digest untouched) when the object is corrupted.
  bool Result(std::uint32_t* digest);

 private:
  void PadMessage();
  void ProcessMessageBlock();

  std::uint32_t digestWords[5];
  std::uint32_t bitCountLow;
  std::uint32_t bitCountHigh;
  unsigned char block[64];
  std::int32_t blockIndex;
  bool computed;
  bool corrupted;
};
