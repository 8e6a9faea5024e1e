// Hash and cipher throughput against OpenSSL's EVP interfaces in the same run: MD5, SHA-1
// and RC4 over 64 MiB (the PDF export hashes every picture and encrypts every stream of a
// protected file), AES-128 block by block, and Whirlpool for the record.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstring>
#include <vector>

#include "report/export/frxCrypto.h"
#include "report/export/frxCrypto_tables.h"
#include "report/export/frxRC4.h"
#include "report/export/frxmd5.h"

namespace {
// 64u << 20 is 67,108,864 bytes. Keep it a multiple of 16, because the AES loop steps by whole
// blocks and the OpenSSL cipher run has no final call, and below 2^31, because OpenSSLCipher
// passes it as an int.
constexpr std::size_t kSize = 64u << 20;

// Filled on the first call and then shared read-only. Each benchmark calls it before its timed
// loop, so the fill is never measured.
const std::vector<Byte>& Data() {
  static const std::vector<Byte> data = [] {
    std::vector<Byte> d(kSize);
    std::uint32_t x = 1;
    for (Byte& b : d) {
      // A linear congruential generator with a fixed seed, so every run hashes the same bytes. The
      // 32-bit wrap is the modulus, which gives the low bits short periods, so the byte comes from
      // bits 16 to 23. The first step gives x = 1103527590, and x >> 16 = 16838, which is stored
      // as 198.
      x = x * 1103515245u + 12345u;
      b = static_cast<Byte>(x >> 16);
    }
    return d;
  }();
  return data;
}

// RC4 and Whirlpool live in OpenSSL's legacy provider.
void LoadProviders() {
  static const bool loaded = [] {
    OSSL_PROVIDER_load(nullptr, "legacy");
    // Loading any provider explicitly turns off OpenSSL's automatic fallback to the default one,
    // so without this line MD5, SHA1 and AES could not be fetched. The static initialiser does
    // both loads once per process.
    OSSL_PROVIDER_load(nullptr, "default");
    return true;
  }();
  (void)loaded;
}

void OpenSSLDigest(benchmark::State& state, const char* name) {
  LoadProviders();
  const std::vector<Byte>& data = Data();
  // Fetched once, ahead of the loop, so that the lookup by name is not timed. The reference is
  // released after the last pass.
  EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
  if (!md) {
    state.SkipWithError("digest not available in OpenSSL");
    return;
  }
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  for (auto _ : state) {
    EVP_Digest(data.data(), data.size(), out, &len, md, nullptr);
    benchmark::DoNotOptimize(out);
  }
  EVP_MD_free(md);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}

template <class H>
void OurHash(benchmark::State& state) {
  const std::vector<Byte>& data = Data();
  H h;
  // Sized for the largest digest used here, Whirlpool's 64 bytes; MD5 fills 16 and SHA-1 20.
  Byte out[64];
  for (auto _ : state) {
    // One H serves all the passes, so each has to start again from the initial state.
    h.Reset();
    h.Push(data.data(), data.size());
    h.GetDigest(out, h.DigestSize());
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}

void BM_MD5_TCryptoMD5(benchmark::State& state) { OurHash<TCryptoMD5>(state); }
void BM_MD5_TfrxMD5(benchmark::State& state) {
  const std::vector<Byte>& data = Data();
  Byte out[16];
  for (auto _ : state) {
    ComputeMD5Digest(data.data(), data.size(), out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
void BM_MD5_OpenSSL(benchmark::State& state) { OpenSSLDigest(state, "MD5"); }
void BM_SHA1_TCryptoSHA1(benchmark::State& state) { OurHash<TCryptoSHA1>(state); }
void BM_SHA1_OpenSSL(benchmark::State& state) { OpenSSLDigest(state, "SHA1"); }
// The portable compression, as it runs on processors without the SHA instructions.
void BM_SHA1_TCryptoSHA1_Portable(benchmark::State& state) {
  frxCryptoAllowInstructions(false);
  OurHash<TCryptoSHA1>(state);
  // Turned back on so that benchmarks running later in the process get the SHA instructions again.
  frxCryptoAllowInstructions(true);
}
void BM_Whirlpool_TCryptoWhirlpool(benchmark::State& state) { OurHash<TCryptoWhirlpool>(state); }
void BM_Whirlpool_OpenSSL(benchmark::State& state) { OpenSSLDigest(state, "WHIRLPOOL"); }

const Byte kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

void BM_RC4_TfrxRC4(benchmark::State& state) {
  const std::vector<Byte>& data = Data();
  std::vector<Byte> out(kSize);
  TfrxRC4 rc4;
  for (auto _ : state) {
    // RC4's state advances with every byte, so each pass sets the key again to produce the same
    // keystream. The key setup is timed, as it is in OpenSSLCipher.
    rc4.Start(kKey, 16);
    rc4.Crypt(data.data(), out.data(), kSize);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}

// One cipher context run over the whole buffer.
void OpenSSLCipher(benchmark::State& state, const char* name) {
  LoadProviders();
  const std::vector<Byte>& data = Data();
  std::vector<Byte> out(kSize + 32);
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
  if (!cipher) {
    state.SkipWithError("cipher not available in OpenSSL");
    return;
  }
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  for (auto _ : state) {
    // The IV is null because neither RC4 nor ECB uses one.
    EVP_EncryptInit_ex2(ctx, cipher, kKey, nullptr, nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int len = 0;
    // No final call is needed: the input is 67,108,864 / 16 = 4,194,304 whole blocks, so the
    // update leaves nothing buffered.
    EVP_EncryptUpdate(ctx, out.data(), &len, data.data(), static_cast<int>(kSize));
    benchmark::DoNotOptimize(out.data());
  }
  EVP_CIPHER_CTX_free(ctx);
  EVP_CIPHER_free(cipher);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
void BM_RC4_OpenSSL(benchmark::State& state) { OpenSSLCipher(state, "RC4"); }

void BM_AES128_TCryptoAES(benchmark::State& state) {
  const std::vector<Byte>& data = Data();
  std::vector<Byte> out(kSize);
  // The key is set up once, outside the timing.
  const TCryptoAES aes(kKey, 16);
  for (auto _ : state) {
    // One call per block, so the time includes the overhead of 4,194,304 calls, whereas OpenSSL
    // gets the whole buffer in one.
    for (std::size_t i = 0; i < kSize; i += 16) aes.Encrypt(out.data() + i, data.data() + i);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
// Each block on its own (ECB), as TCryptoAES.Encrypt does.
void BM_AES128_OpenSSL(benchmark::State& state) { OpenSSLCipher(state, "AES-128-ECB"); }
}  // namespace

BENCHMARK(BM_MD5_TCryptoMD5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MD5_TfrxMD5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MD5_OpenSSL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SHA1_TCryptoSHA1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SHA1_OpenSSL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SHA1_TCryptoSHA1_Portable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RC4_TfrxRC4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RC4_OpenSSL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AES128_TCryptoAES)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AES128_OpenSSL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Whirlpool_TCryptoWhirlpool)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Whirlpool_OpenSSL)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
