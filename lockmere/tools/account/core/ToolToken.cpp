#include "lockmere/tools/account/core/ToolToken.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstring>
#include <memory>

#include "lockmere/store/AccountToolBlocks.h"
#include "lockmere/store/FixedValues.h"

namespace account {
namespace {

// The private half of the tool token's key (its public half is in the
// program's fixed values). It exists in the tools and, for the store's
// tests, in tests/store/data/tool-token-private.pem.
constexpr char kPrivateKeyPem[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIICdgIBADANBgkqhkiG9w0BAQEFAASCAmAwggJcAgEAAoGBANb1s34ZX2SZdGgt\n"
    "Ng6QeVsN5b5l3FkkBLXi/+S876UWQQi/PiQZaauDHKBX/EoP7jH3yy+HVvCCrGHq\n"
    "bcJqtQaRAEqeHFeUBvbQNnBZs3WBK02GMt+ZvgHB5tr5pI01OD5WFrLOe5VMqnzC\n"
    "EpwDztCii4yI7axYXplar9ybUdnnAgMBAAECgYEAqy28QzW3VmgxX+ho/M4mJdF6\n"
    "W9XH1CCvs5xSRPgEKsX/AhUxShQGpzNgr3uBiAUJnTcD0hSHsj2NQugpgcHx5xQb\n"
    "cvAAHK63KeyfBvbPlAI7Bxl4oJ/pOPpvpACmt4AUa3wCVbYShqxZiL1UwideT6iN\n"
    "Ei83T14F9l4IDXuEsrECQQDtKV2DLgBkNdlX2RJGpUwxGydHezaj82jJ/z69wCN7\n"
    "LAzC70U+7rYyg93Wauba9JQroTXyI7brEpGJ69fFosqJAkEA6AjdxisHpOVlKpUa\n"
    "WnaYUcedJpH6N8NIyzR/dpb+ItL536W4SQlCkQTLM2vdvDQwQYrutYwbBicY1PKk\n"
    "CB+k7wJAZeOrpTwSNvtbkP5Vd7x0a3R6/57T7sQYdRAP6H2vwK9AHE+ntE3iQPme\n"
    "SQxMei0xqzzrbEgjwgKMPHDylppF4QJATOgzaa11eSg3YefNtlI8pk59Pf2Aa98k\n"
    "T4X1AX+GeFBpVcF91WdmUt694ytLcUfy/qZn/HCVvHJU/q/1wmOKrQJAVG0iMtuN\n"
    "ca36pc1DUZ9SgNiHQwXJTIdCivVnyEML95m8p41oQKdCAG6F7w5ZW01vLpGKv0eX\n"
    "LucJM3ebLvUk0A==\n"
    "-----END PRIVATE KEY-----\n";

struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
  void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
  void operator()(BIO* bio) const { BIO_free(bio); }
};

// The bare RSA decryption (the block is checked here: it has one filler byte
// fewer than OpenSSL's own padding check allows).
bool decryptRaw(const unsigned char* token, crypto::SecureBytes& block) {
  std::unique_ptr<BIO, KeyDeleter> bio(BIO_new_mem_buf(kPrivateKeyPem, sizeof kPrivateKeyPem - 1));
  if (!bio) return false;
  std::unique_ptr<EVP_PKEY, KeyDeleter> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  if (!key) return false;
  std::unique_ptr<EVP_PKEY_CTX, KeyDeleter> context(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
  if (!context || EVP_PKEY_decrypt_init(context.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_NO_PADDING) != 1)
    return false;
  block.assign(store::tools::kTokenSize, 0);
  std::size_t size = block.size();
  if (EVP_PKEY_decrypt(context.get(), block.data(), &size, token, store::tools::kTokenSize) != 1) return false;
  return size == store::tools::kTokenSize;
}

}  // namespace

Outcome<crypto::SecureBytes> openToolToken(const unsigned char* token, std::size_t size) {
  if (!token || size != store::tools::kTokenSize) return Failure(Problem::TokenInvalid, "not 128 bytes");
  crypto::SecureBytes block;
  if (!decryptRaw(token, block)) return Failure(Problem::TokenInvalid);
  // 0x00 0x02, non-zero filler, 0x00, then exactly the 118-byte message.
  constexpr std::size_t kMessageAt = store::tools::kTokenSize - store::tools::kTokenMessageSize;
  if (block[0] != 0 || block[1] != 2 || block[kMessageAt - 1] != 0) return Failure(Problem::TokenInvalid);
  for (std::size_t i = 2; i + 1 < kMessageAt; ++i)
    if (block[i] == 0) return Failure(Problem::TokenInvalid);
  const unsigned char* message = block.data() + kMessageAt;
  if (std::memcmp(message, store::fixed::kToolTokenMarker, store::fixed::kToolTokenMarkerSize) != 0)
    return Failure(Problem::TokenWrongMarker);
  constexpr std::size_t kProgramKeyAt = 58;
  return crypto::SecureBytes(message + kProgramKeyAt, message + kProgramKeyAt + store::fixed::kProgramKeySize);
}

}  // namespace account
