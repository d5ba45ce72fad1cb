// glib (for MD5 and SHA-1) stays inside the codec's own files, as libgsf does.
#include "XlsDecrypt.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>

#include "XlsCodePage.h"
#include "XlsRecords.h"
#include "numora/xls/XlsError.h"

namespace numora::xls::detail {

namespace {

// Excel encrypts a workbook without a password set by the user with this one.
constexpr const char* kBuiltInPassword = "VelvetSweatshop";
constexpr std::size_t kBlock = 1024;  // the RC4 key changes every 1024 bytes of the stream

using ByteVector = std::vector<std::uint8_t>;

ByteVector Hash(GChecksumType type, const ByteVector& data) {
  GChecksum* c = g_checksum_new(type);
  g_checksum_update(c, data.data(), gssize(data.size()));
  ByteVector d(std::size_t(g_checksum_type_get_length(type)));
  gsize len = d.size();
  g_checksum_get_digest(c, d.data(), &len);
  g_checksum_free(c);
  return d;
}

class Rc4 {
 public:
  explicit Rc4(const ByteVector& key) {
    for (int i = 0; i < 256; ++i) s_[std::size_t(i)] = std::uint8_t(i);
    for (std::size_t i = 0, j = 0; i < 256; ++i) {
      j = (j + s_[i] + key[i % key.size()]) & 0xFF;
      std::swap(s_[i], s_[j]);
    }
  }
  std::uint8_t next() {
    i_ = (i_ + 1) & 0xFF;
    j_ = (j_ + s_[i_]) & 0xFF;
    std::swap(s_[i_], s_[j_]);
    return s_[std::uint8_t(s_[i_] + s_[j_])];
  }

 private:
  std::array<std::uint8_t, 256> s_{};
  std::size_t i_ = 0, j_ = 0;
};

ByteVector Utf16Bytes(const std::string& password) {
  ByteVector bytes;
  for (char16_t c : Utf8ToUtf16(password))
    bytes.push_back(std::uint8_t(c)), bytes.push_back(std::uint8_t(c >> 8));
  return bytes;
}

std::uint16_t At16(const std::uint8_t* p) {
  return std::uint16_t(p[0] | (p[1] << 8));
}
std::uint32_t At32(const std::uint8_t* p) {
  return std::uint32_t(At16(p)) | (std::uint32_t(At16(p + 2)) << 16);
}

// The two RC4 encryptions derive the key of each 1024-byte block of the stream from the
// password; a cipher for a block is a fresh RC4 with that key.
using BlockKey = std::function<ByteVector(std::uint32_t block)>;

// Excel 97's own RC4: MD5 over the password and the file's salt, cut to 40 bits.
BlockKey Rc4Keys(const std::string& password, const std::uint8_t* salt) {
  ByteVector h0 = Hash(G_CHECKSUM_MD5, Utf16Bytes(password));
  ByteVector buffer;
  for (int k = 0; k < 16; ++k) {
    buffer.insert(buffer.end(), h0.begin(), h0.begin() + 5);
    buffer.insert(buffer.end(), salt, salt + 16);
  }
  ByteVector base = Hash(G_CHECKSUM_MD5, buffer);
  base.resize(5);
  return [base](std::uint32_t block) {
    ByteVector b = base;
    for (int k = 0; k < 4; ++k) b.push_back(std::uint8_t(block >> (8 * k)));
    return Hash(G_CHECKSUM_MD5, b);
  };
}

// CryptoAPI RC4: SHA-1 over the salt and the password, then over that and the block number;
// a 40-bit key is padded with zeros to 128 bits.
BlockKey CryptoApiKeys(const std::string& password, const std::uint8_t* salt,
                       std::size_t keyBytes) {
  ByteVector input(salt, salt + 16);
  ByteVector pw = Utf16Bytes(password);
  input.insert(input.end(), pw.begin(), pw.end());
  ByteVector h0 = Hash(G_CHECKSUM_SHA1, input);
  return [h0, keyBytes](std::uint32_t block) {
    ByteVector b = h0;
    for (int k = 0; k < 4; ++k) b.push_back(std::uint8_t(block >> (8 * k)));
    ByteVector key = Hash(G_CHECKSUM_SHA1, b);
    key.resize(keyBytes);
    if (keyBytes == 5) key.resize(16, 0);
    return key;
  };
}

// Both RC4 encryptions check the password the same way: the key of block 0 decrypts a
// random verifier and its hash, which must match.
bool Verifies(const BlockKey& keys, GChecksumType type, const std::uint8_t* verifier,
              const std::uint8_t* hash, std::size_t hashSize) {
  Rc4 rc4(keys(0));
  ByteVector plain(16), expected(hashSize);
  for (std::size_t k = 0; k < 16; ++k) plain[k] = verifier[k] ^ rc4.next();
  for (std::size_t k = 0; k < hashSize; ++k) expected[k] = hash[k] ^ rc4.next();
  ByteVector d = Hash(type, plain);
  return d.size() >= hashSize && std::memcmp(d.data(), expected.data(), hashSize) == 0;
}

// XOR obfuscation: a 16-byte array made from the password, with a 16-bit key and a 16-bit
// verifier stored in the file.
constexpr std::array<std::uint8_t, 15> kXorPad = {0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80,
                                                  0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00};
constexpr std::array<std::uint16_t, 15> kXorInitialCode = {0xE1F0, 0x1D0F, 0xCC9C, 0x84C0, 0x110C,
                                                           0x0E10, 0xF1CE, 0x313E, 0x1872, 0xE139,
                                                           0xD40F, 0x84F9, 0x280C, 0xA96A, 0x4EC3};
constexpr std::array<std::uint16_t, 105> kXorMatrix = {
    0xAEFC, 0x4DD9, 0x9BB2, 0x2745, 0x4E8A, 0x9D14, 0x2A09, 0x7B61, 0xF6C2, 0xFDA5, 0xEB6B, 0xC6F7,
    0x9DCF, 0x2BBF, 0x4563, 0x8AC6, 0x05AD, 0x0B5A, 0x16B4, 0x2D68, 0x5AD0, 0x0375, 0x06EA, 0x0DD4,
    0x1BA8, 0x3750, 0x6EA0, 0xDD40, 0xD849, 0xA0B3, 0x5147, 0xA28E, 0x553D, 0xAA7A, 0x44D5, 0x6F45,
    0xDE8A, 0xAD35, 0x4A4B, 0x9496, 0x390D, 0x721A, 0xEB23, 0xC667, 0x9CEF, 0x29FF, 0x53FE, 0xA7FC,
    0x5FD9, 0x47D3, 0x8FA6, 0x0F6D, 0x1EDA, 0x3DB4, 0x7B68, 0xF6D0, 0xB861, 0x60E3, 0xC1C6, 0x93AD,
    0x377B, 0x6EF6, 0xDDEC, 0x45A0, 0x8B40, 0x06A1, 0x0D42, 0x1A84, 0x3508, 0x6A10, 0xAA51, 0x4483,
    0x8906, 0x022D, 0x045A, 0x08B4, 0x1168, 0x76B4, 0xED68, 0xCAF1, 0x85C3, 0x1BA7, 0x374E, 0x6E9C,
    0x3730, 0x6E60, 0xDCC0, 0xA9A1, 0x4363, 0x86C6, 0x1DAD, 0x3331, 0x6662, 0xCCC4, 0x89A9, 0x0373,
    0x06E6, 0x0DCC, 0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4};

// The password as the obfuscation may take it, at most 15 bytes: each character's low byte
// (its high byte when the low one is zero), then the password in each ANSI code page of
// Windows that has all its characters. Excel takes the code page of the system that saved
// the file, which the file cannot say before it is decrypted (its CODEPAGE record is
// obfuscated too, and says UTF-16 in Excel 97 files): the file's key and verifier tell which.
std::vector<ByteVector> XorPasswordBytes(const std::string& password) {
  std::vector<ByteVector> ways;
  auto add = [&ways](ByteVector bytes) {
    if (bytes.size() > 15) bytes.resize(15);
    if (std::find(ways.begin(), ways.end(), bytes) == ways.end()) ways.push_back(bytes);
  };
  ByteVector low;
  for (char16_t c : Utf8ToUtf16(password))
    low.push_back((c & 0xFF) ? std::uint8_t(c) : std::uint8_t(c >> 8));
  add(std::move(low));
  for (int codePage :
       {1252, 1250, 1251, 1253, 1254, 1255, 1256, 1257, 1258, 874, 932, 936, 949, 950})
    if (const auto text = EncodeInCodePage(password, codePage))
      add(ByteVector(text->begin(), text->end()));
  return ways;
}

std::uint16_t XorVerifier(const ByteVector& pw) {
  std::uint16_t v = 0;
  auto step = [&v](std::uint8_t b) {
    const std::uint16_t carry = (v & 0x4000) ? 1 : 0;
    v = std::uint16_t((((v << 1) & 0x7FFF) | carry) ^ b);
  };
  for (std::size_t k = pw.size(); k-- > 0;) step(pw[k]);
  step(std::uint8_t(pw.size()));
  return std::uint16_t(v ^ 0xCE4B);
}

std::uint16_t XorKey(const ByteVector& pw) {
  if (pw.empty()) return 0;
  std::uint16_t key = kXorInitialCode[pw.size() - 1];
  std::size_t element = 0x68;
  for (std::size_t k = pw.size(); k-- > 0;) {
    std::uint8_t c = pw[k];
    for (int bit = 0; bit < 7; ++bit, --element) {
      if (c & 0x40) key ^= kXorMatrix[element];
      c = std::uint8_t(c << 1);
    }
  }
  return key;
}

std::uint8_t XorRor(std::uint8_t a, std::uint8_t b) {
  const std::uint8_t x = a ^ b;
  return std::uint8_t((x >> 1) | (x << 7));
}

std::array<std::uint8_t, 16> XorArray(const ByteVector& pw, std::uint16_t key) {
  std::array<std::uint8_t, 16> out{};
  const std::uint8_t high = std::uint8_t(key >> 8), low = std::uint8_t(key);
  std::size_t index = pw.size();
  if (index % 2 == 1) {
    out[index] = XorRor(kXorPad[0], high);
    --index;
    out[index] = XorRor(pw[pw.size() - 1], low);
  }
  while (index > 0) {
    --index;
    out[index] = XorRor(pw[index], high);
    --index;
    out[index] = XorRor(pw[index], low);
  }
  // The rest is the pad, from its end; an odd count takes its first byte as well.
  int at = 15;
  for (int pad = 15 - int(pw.size()); pad > 0;) {
    out[std::size_t(at--)] = XorRor(kXorPad[std::size_t(pad--)], high);
    out[std::size_t(at--)] = XorRor(kXorPad[std::size_t(pad--)], low);
  }
  return out;
}

// Records whose payload is never encrypted.
bool Plain(std::uint16_t code) {
  switch (code) {
    case rec::kBof:
    case rec::kFilePass:
    case 0x0194:  // USREXCL
    case 0x0195:  // FILELOCK
    case rec::kInterfaceHdr:
    case 0x0196:  // RRDINFO
    case 0x0138:  // RRDHEAD
      return true;
    default:
      return false;
  }
}

[[noreturn]] void RefusePassword(const std::optional<std::string>& password) {
  if (password) throw XlsPasswordNeeded("the password does not open this workbook", true);
  throw XlsPasswordNeeded("the workbook is protected by a password", false);
}

// Calls decrypt(position, recordSize) for every encrypted byte after the FILEPASS record:
// record headers and a few records stay plain, and so do the positions of the sheets in
// BOUNDSHEET records.
template <typename Decrypt>
void ForEachEncryptedByte(Bytes& stream, std::size_t from, Decrypt&& decrypt) {
  std::size_t pos = from;
  while (pos + 4 <= stream.size()) {
    const std::uint16_t code = At16(stream.data() + pos);
    const std::size_t n = At16(stream.data() + pos + 2);
    if (pos + 4 + n > stream.size()) break;
    if (!Plain(code)) {
      const std::size_t start = pos + 4 + (code == rec::kBoundSheet ? 4 : 0);
      for (std::size_t b = start; b < pos + 4 + n; ++b) stream[b] = decrypt(b, n, stream[b]);
    }
    pos += 4 + n;
  }
}

// Both RC4 encryptions: the key stream runs on with the position in the stream.
void DecryptRc4(Bytes& stream, std::size_t from, const BlockKey& keys) {
  std::optional<Rc4> rc4;
  std::uint32_t block = 0;
  std::size_t offset = 0;  // of the key stream in its block
  ForEachEncryptedByte(stream, from, [&](std::size_t where, std::size_t, std::uint8_t byte) {
    const std::uint32_t b = std::uint32_t(where / kBlock);
    if (!rc4 || b != block) {
      rc4.emplace(keys(b));
      block = b;
      offset = 0;
    }
    for (; offset < where % kBlock; ++offset) rc4->next();
    ++offset;
    return std::uint8_t(byte ^ rc4->next());
  });
}

// Answers the password that opens the workbook (the one given, else the built-in one), or
// refuses.
template <typename Opens>
std::string PasswordThatOpens(const std::optional<std::string>& password, Opens&& opens) {
  const std::string used = password ? *password : kBuiltInPassword;
  if (!opens(used)) RefusePassword(password);
  return used;
}

void DecryptXor(Bytes& stream, std::size_t filePass, const std::uint8_t* p, std::size_t len,
                const std::optional<std::string>& password) {
  if (len < 6)
    throw XlsError("the workbook's encryption record is damaged", std::int64_t(filePass));
  const std::uint16_t key = At16(p + 2), verifier = At16(p + 4);
  ByteVector opening;
  PasswordThatOpens(password, [&](const std::string& pw) {
    for (const ByteVector& bytes : XorPasswordBytes(pw)) {
      if (bytes.empty() || XorKey(bytes) != key || XorVerifier(bytes) != verifier) continue;
      opening = bytes;
      return true;
    }
    return false;
  });
  const std::array<std::uint8_t, 16> xorArray = XorArray(opening, key);
  // The array's index runs with the position in the stream, moved on by the record's size.
  ForEachEncryptedByte(stream, filePass + 4 + len,
                       [&](std::size_t where, std::size_t size, std::uint8_t byte) {
                         const std::uint8_t x = byte ^ xorArray[(where + size) % 16];
                         return std::uint8_t((x >> 5) | (x << 3));
                       });
}

void DecryptCryptoApi(Bytes& stream, std::size_t filePass, const std::uint8_t* p, std::size_t len,
                      const std::optional<std::string>& password) {
  const auto damaged = [filePass] {
    return XlsError("the workbook's encryption record is damaged", std::int64_t(filePass));
  };
  // Type, version, flags and the size of the header that follows.
  if (len < 14) throw damaged();
  const std::size_t headerSize = At32(p + 10);
  if (headerSize < 32 || headerSize > len - 14) throw damaged();
  const std::uint8_t* header = p + 14;
  const std::uint32_t algorithm = At32(header + 8), hash = At32(header + 12);
  std::uint32_t keyBits = At32(header + 16);
  if (keyBits == 0) keyBits = 40;
  if (algorithm != 0x6801 || hash != 0x8004 || keyBits < 40 || keyBits > 128 || keyBits % 8)
    throw XlsError(
        "the workbook is encrypted with a CryptoAPI algorithm other than RC4 with "
        "SHA-1, which cannot be read",
        std::int64_t(filePass));
  // The verifier: salt size, salt, the encrypted verifier, hash size and the encrypted hash.
  const std::uint8_t* v = header + headerSize;
  const std::size_t rest = len - 14 - headerSize;
  if (rest < 4 + 16 + 16 + 4 || At32(v) != 16) throw damaged();
  const std::size_t hashSize = At32(v + 36);
  if (hashSize != 20 || rest < 40 + hashSize) throw damaged();
  const std::uint8_t* salt = v + 4;
  const std::string used = PasswordThatOpens(password, [&](const std::string& pw) {
    return Verifies(CryptoApiKeys(pw, salt, keyBits / 8), G_CHECKSUM_SHA1, v + 20, v + 40,
                    hashSize);
  });
  DecryptRc4(stream, filePass + 4 + len, CryptoApiKeys(used, salt, keyBits / 8));
}

}  // namespace

bool DecryptWorkbookStream(Bytes& stream, const std::optional<std::string>& password) {
  // The FILEPASS record comes early in the globals.
  std::size_t at = 0, filePass = SIZE_MAX;
  while (at + 4 <= stream.size()) {
    const std::uint16_t code = At16(stream.data() + at);
    const std::size_t len = At16(stream.data() + at + 2);
    if (code == rec::kFilePass) {
      filePass = at;
      break;
    }
    if (code == rec::kEof || at + 4 + len > stream.size()) break;
    at += 4 + len;
  }
  if (filePass == SIZE_MAX) return false;
  const std::size_t len = At16(stream.data() + filePass + 2);
  if (filePass + 4 + len > stream.size() || len < 2)
    throw XlsError("the workbook's encryption record is damaged", std::int64_t(filePass));
  const std::uint8_t* p = stream.data() + filePass + 4;
  const std::uint16_t type = At16(p);
  const std::uint16_t major = len >= 4 ? At16(p + 2) : 0;
  if (type == 0) {
    DecryptXor(stream, filePass, p, len, password);
  } else if (type == 1 && major == 1) {
    if (len < 6 + 48)
      throw XlsError("the workbook's encryption record is damaged", std::int64_t(filePass));
    const std::uint8_t* salt = p + 6;
    const std::string used = PasswordThatOpens(password, [&](const std::string& pw) {
      return Verifies(Rc4Keys(pw, salt), G_CHECKSUM_MD5, p + 22, p + 38, 16);
    });
    DecryptRc4(stream, filePass + 4 + len, Rc4Keys(used, salt));
  } else if (type == 1 && major >= 2 && major <= 4) {
    DecryptCryptoApi(stream, filePass, p, len, password);
  } else {
    throw XlsError("the workbook is encrypted in a way that cannot be read",
                   std::int64_t(filePass));
  }
  // The reader passes over a record of an unknown type.
  stream[filePass] = 0;
  stream[filePass + 1] = 0;
  return true;
}

}  // namespace numora::xls::detail
