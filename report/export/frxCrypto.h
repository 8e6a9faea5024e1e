#pragma once
// Block-buffered hash functions behind one base class (MD5, SHA-1, Whirlpool and a Jenkins
// hash) and the AES block cipher. The PDF export uses TCryptoMD5 to recognise pictures it
// has already written.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Types.h"

FENWIC_EXCEPTION(ECryptoHash, Exception);
// "Hash function %s is unknown".
FENWIC_EXCEPTION(ECryptoHashUnknown, ECryptoHash);
FENWIC_EXCEPTION(ECryptoAESException, Exception);
// "AES-%d is undefined" (the key length in bits).
FENWIC_EXCEPTION(ECryptoAESInvalidKeyLength, ECryptoAESException);

class TCryptoHash {
 public:
  virtual ~TCryptoHash() = default;
  TCryptoHash(const TCryptoHash&) = delete;
  TCryptoHash& operator=(const TCryptoHash&) = delete;

  // A new hash for "MD5", "SHA1", "Whirlpool" or "Jenkins" (exact case); nullptr otherwise.
  static std::unique_ptr<TCryptoHash> Create(const String& Name);
  // Hash of a buffer or of the bytes of an 8-bit string with the named function, written to
  // Digest (DigestSize bytes). An unknown name raises ECryptoHashUnknown.
  static void Hash(const String& Name, void* Digest, Integer DigestSize, const void* Data,
                   std::size_t Size);
  static void Hash(const String& Name, void* Digest, Integer DigestSize, const AnsiString& s);

  void Push(Byte b);
  void Push(const void* Data, std::size_t Size);
  // Pushes the whole stream from position 0 until a read returns no bytes. A stream error
  // passes to the caller; Reset makes the hash usable again.
  void Push(TStream* Stream);

  // Pads, processes the last block and writes the digest; Size must equal DigestSize,
  // otherwise ECryptoHash is raised and nothing is written. Reset starts a new message.
  virtual void GetDigest(void* Digest, Integer Size) = 0;
  virtual Integer DigestSize() const = 0;
  virtual void Reset();
  Integer ChunkSize() const { return static_cast<Integer>(FChunk.size()); }
  // Bytes pushed since the last Reset.
  UInt64 Length() const { return FLength; }

 protected:
  explicit TCryptoHash(Integer AChunkSize);
  // Processes one full chunk.
  virtual void ProcessChunk(const Byte* Chunk) = 0;
  // Processes Count consecutive full chunks; members override it with a faster loop.
  virtual void ProcessChunks(const Byte* Chunks, std::size_t Count);
  // Appends 0x80, zeros up to the last N bytes of a chunk, and the message length in bits
  // in those N bytes (least significant first from the start of the field when Little, else
  // from its last byte backwards); then processes the chunk. The length is written in full
  // (64 bits and beyond), so messages of any size get the published digests.
  virtual void PadChunk(Integer N, bool Little);
  // The same with the bit count cut to CountBytes bytes (zeros above them).
  void PadChunkWithCount(Integer N, bool Little, Integer CountBytes);
  // Raises ECryptoHash when Size differs from DigestSize.
  void CheckDigestSize(Integer Size) const;

  std::vector<Byte> FChunk;
  UInt64 FLength = 0;
};

class TCryptoMD5 : public TCryptoHash {
 public:
  TCryptoMD5();
  void GetDigest(void* Digest, Integer Size) override;
  Integer DigestSize() const override { return 16; }
  void Reset() override;

 protected:
  void ProcessChunk(const Byte* Chunk) override;
  void ProcessChunks(const Byte* Chunks, std::size_t Count) override;

 private:
  std::uint32_t FState[4] = {};
};

class TCryptoSHA1 : public TCryptoHash {
 public:
  TCryptoSHA1();
  void GetDigest(void* Digest, Integer Size) override;
  Integer DigestSize() const override { return 20; }
  void Reset() override;

 protected:
  void ProcessChunk(const Byte* Chunk) override;
  void ProcessChunks(const Byte* Chunks, std::size_t Count) override;

 private:
  std::uint32_t FState[5] = {};
};

// 8 x 8 bytes, row by row.
using TCryptoWhirlpoolMatrix = std::array<std::array<Byte, 8>, 8>;

class TCryptoWhirlpool : public TCryptoHash {
 public:
  TCryptoWhirlpool();
  void GetDigest(void* Digest, Integer Size) override;
  Integer DigestSize() const override { return 64; }
  void Reset() override;

  // The start-up tables: the substitution box built from the mini-boxes E, Einv and R, and
  // the products [k - 1][x] = k x x in GF(2^8) (polynomial 0x11D) for k = 1 .. 9.
  static const std::array<Byte, 256>& SBox();
  static const std::array<std::array<Byte, 256>, 9>& MulTable();

 protected:
  void ProcessChunk(const Byte* Chunk) override;
  void ProcessChunks(const Byte* Chunks, std::size_t Count) override;

 private:
  // The state as 8 rows of 8 bytes, each row held big-endian in one 64-bit word.
  std::uint64_t FState[8] = {};
};

// This system's own hash: the one-at-a-time update over every byte of every chunk (the
// padding included), then the final mixing.
class TCryptoJenkins : public TCryptoHash {
 public:
  TCryptoJenkins();
  void GetDigest(void* Digest, Integer Size) override;
  Integer DigestSize() const override { return 4; }
  void Reset() override;

 protected:
  void ProcessChunk(const Byte* Chunk) override;
  // Its padding writes the bit count as a 32-bit value in its 32-byte field.
  void PadChunk(Integer N, bool Little) override;

 private:
  std::uint32_t FState = 0;
};

// One 16-byte AES state; the bytes fill it column by column.
using TCryptoAESMatrix = std::array<Byte, 16>;

class TCryptoAES {
 public:
  // A key of 16, 24 or 32 bytes gives 10, 12 or 14 rounds; any other length raises
  // ECryptoAESInvalidKeyLength.
  TCryptoAES(const void* Key, std::size_t KeyLength);
  explicit TCryptoAES(const TBytes& Key) : TCryptoAES(Key.data(), Key.size()) {}
  virtual ~TCryptoAES() = default;

  // One 16-byte state in place.
  virtual void EncryptState(TCryptoAESMatrix& State) const;
  virtual void DecryptState(TCryptoAESMatrix& State) const;
  // One 16-byte block; Output and Input may be the same buffer.
  virtual void Encrypt(void* Output, const void* Input) const;
  virtual void Decrypt(void* Output, const void* Input) const;

  Integer Rounds() const { return FNr; }
  // The round keys, FNr + 1 of them.
  const std::vector<TCryptoAESMatrix>& RoundKeys() const { return FW; }

  // The start-up tables: the substitution box and its inverse.
  static const std::array<Byte, 256>& SBox();
  static const std::array<Byte, 256>& InvSBox();

 private:
  Integer FNr = 0;
  std::vector<TCryptoAESMatrix> FW;
  // The same keys as words for the table-driven rounds, and the decryption schedule of the
  // equivalent inverse cipher.
  std::vector<std::uint32_t> FEncWords, FDecWords;
};
