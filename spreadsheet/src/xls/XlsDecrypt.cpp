// glib (for MD5) stays inside the codec's own files, as libgsf does.
#include "XlsDecrypt.h"

#include <glib.h>

#include <array>
#include <cstring>
#include <optional>

#include "numora/xls/XlsError.h"
#include "numora/xls/XlsRecords.h"

namespace numora::xls::detail {

namespace {

// Excel encrypts a workbook without a password set by the user with this one.
constexpr const char* kBuiltInPassword = "VelvetSweatshop";
constexpr std::size_t kBlock = 1024;  // the key changes every 1024 bytes of the stream

using Digest = std::array<std::uint8_t, 16>;

Digest Md5(const std::uint8_t* data, std::size_t n) {
  GChecksum* c = g_checksum_new(G_CHECKSUM_MD5);
  g_checksum_update(c, data, gssize(n));
  Digest d{};
  gsize len = d.size();
  g_checksum_get_digest(c, d.data(), &len);
  g_checksum_free(c);
  return d;
}

class Rc4 {
 public:
  explicit Rc4(const Digest& key) {
    for (int i = 0; i < 256; ++i) s_[std::size_t(i)] = std::uint8_t(i);
    for (int i = 0, j = 0; i < 256; ++i) {
      j = (j + s_[std::size_t(i)] + key[std::size_t(i) % key.size()]) & 0xFF;
      std::swap(s_[std::size_t(i)], s_[std::size_t(j)]);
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

// The RC4 key of each block from the password and the file's salt.
class BlockKeys {
 public:
  BlockKeys(const std::string& password, const std::uint8_t* salt) {
    std::u16string u = Utf8ToUtf16(password);
    std::vector<std::uint8_t> bytes;
    for (char16_t c : u) bytes.push_back(std::uint8_t(c)), bytes.push_back(std::uint8_t(c >> 8));
    Digest h0 = Md5(bytes.data(), bytes.size());
    std::vector<std::uint8_t> buffer;
    for (int k = 0; k < 16; ++k) {
      buffer.insert(buffer.end(), h0.begin(), h0.begin() + 5);
      buffer.insert(buffer.end(), salt, salt + 16);
    }
    Digest h1 = Md5(buffer.data(), buffer.size());
    std::memcpy(base_.data(), h1.data(), 5);
  }
  Rc4 cipher(std::uint32_t block) const {
    std::array<std::uint8_t, 9> b{};
    std::memcpy(b.data(), base_.data(), 5);
    for (int k = 0; k < 4; ++k) b[std::size_t(5 + k)] = std::uint8_t(block >> (8 * k));
    return Rc4(Md5(b.data(), b.size()));
  }

 private:
  std::array<std::uint8_t, 5> base_{};
};

bool Verifies(const BlockKeys& keys, const std::uint8_t* verifier, const std::uint8_t* hash) {
  Rc4 rc4 = keys.cipher(0);
  std::array<std::uint8_t, 32> plain{};
  for (std::size_t k = 0; k < 16; ++k) plain[k] = verifier[k] ^ rc4.next();
  for (std::size_t k = 0; k < 16; ++k) plain[16 + k] = hash[k] ^ rc4.next();
  Digest d = Md5(plain.data(), 16);
  return std::memcmp(d.data(), plain.data() + 16, 16) == 0;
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

std::uint16_t At16(const Bytes& s, std::size_t at) {
  return std::uint16_t(s[at] | (s[at + 1] << 8));
}

}  // namespace

bool DecryptWorkbookStream(Bytes& stream, const std::optional<std::string>& password) {
  // The FILEPASS record comes early in the globals.
  std::size_t at = 0, filePass = SIZE_MAX;
  while (at + 4 <= stream.size()) {
    std::uint16_t code = At16(stream, at);
    std::size_t len = At16(stream, at + 2);
    if (code == rec::kFilePass) {
      filePass = at;
      break;
    }
    if (code == rec::kEof || at + 4 + len > stream.size()) break;
    at += 4 + len;
  }
  if (filePass == SIZE_MAX) return false;
  const std::size_t len = At16(stream, filePass + 2);
  const std::uint8_t* p = stream.data() + filePass + 4;
  if (len < 6)
    throw XlsError("the workbook's encryption record is damaged", std::int64_t(filePass));
  const std::uint16_t type = std::uint16_t(p[0] | (p[1] << 8));
  const std::uint16_t major = std::uint16_t(p[2] | (p[3] << 8));
  if (type == 0)
    throw XlsError("the workbook is protected with XOR obfuscation, which cannot be read yet",
                   std::int64_t(filePass));
  if (type != 1 || major != 1 || len < 6 + 48)
    throw XlsError("the workbook is encrypted with CryptoAPI RC4, which cannot be read yet",
                   std::int64_t(filePass));
  const std::uint8_t* salt = p + 6;
  const std::uint8_t* verifier = p + 22;
  const std::uint8_t* hash = p + 38;
  const std::string used = password ? *password : kBuiltInPassword;
  BlockKeys keys(used, salt);
  if (!Verifies(keys, verifier, hash)) {
    if (password) throw XlsPasswordNeeded("the password does not open this workbook", true);
    throw XlsPasswordNeeded("the workbook is protected by a password", false);
  }

  // Every byte after the FILEPASS record is encrypted with the key stream at its position in
  // the stream; record headers and a few records are left plain, and so are the positions
  // of the sheets in BOUNDSHEET records.
  std::size_t pos = filePass + 4 + len;
  std::optional<Rc4> rc4;
  std::uint32_t block = 0;
  std::size_t offset = 0;  // of the key stream in its block
  auto keyAt = [&](std::size_t where) {
    const std::uint32_t b = std::uint32_t(where / kBlock);
    if (!rc4 || b != block) {
      rc4 = keys.cipher(b);
      block = b;
      offset = 0;
    }
    for (; offset < where % kBlock; ++offset) rc4->next();
    ++offset;
    return rc4->next();
  };
  while (pos + 4 <= stream.size()) {
    std::uint16_t code = At16(stream, pos);
    std::size_t n = At16(stream, pos + 2);
    if (pos + 4 + n > stream.size()) break;
    if (!Plain(code)) {
      std::size_t from = pos + 4 + (code == rec::kBoundSheet ? 4 : 0);
      for (std::size_t b = from; b < pos + 4 + n; ++b) stream[b] ^= keyAt(b);
    }
    pos += 4 + n;
  }
  // The reader passes over a record of an unknown type.
  stream[filePass] = 0;
  stream[filePass + 1] = 0;
  return true;
}

}  // namespace numora::xls::detail
