#include "XlsRecords.h"

#include <algorithm>
#include <cstring>

#include "numora/xls/XlsError.h"

namespace numora::xls {

// ---- Record ----

std::int64_t Record::where() const {
  std::size_t crossed = std::upper_bound(breaks.begin(), breaks.end(), pos_) - breaks.begin();
  return offset + 4 + std::int64_t(pos_) + 4 * std::int64_t(crossed);
}

void Record::fail(const std::string& what) const {
  char code_text[8];
  std::snprintf(code_text, sizeof code_text, "%04X", code);
  throw XlsRecordFault(what + " in record 0x" + code_text, where());
}

void Record::need(std::size_t n) const {
  if (n > data.size() - pos_) fail("record too short");
}

void Record::seek(std::size_t p) {
  if (p > data.size()) fail("position outside the record");
  pos_ = p;
}

void Record::skip(std::size_t n) {
  need(n);
  pos_ += n;
}

std::uint8_t Record::u8() {
  need(1);
  return data[pos_++];
}

std::uint16_t Record::u16() {
  need(2);
  std::uint16_t v = std::uint16_t(data[pos_] | (data[pos_ + 1] << 8));
  pos_ += 2;
  return v;
}

std::uint32_t Record::u32() {
  need(4);
  std::uint32_t v = std::uint32_t(data[pos_]) | (std::uint32_t(data[pos_ + 1]) << 8) |
                    (std::uint32_t(data[pos_ + 2]) << 16) | (std::uint32_t(data[pos_ + 3]) << 24);
  pos_ += 4;
  return v;
}

double DoubleAt(const std::uint8_t* p) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

double Record::f64() {
  need(8);
  double d = DoubleAt(data.data() + pos_);
  pos_ += 8;
  return d;
}

const std::uint8_t* Record::bytes(std::size_t n) {
  need(n);
  const std::uint8_t* p = data.data() + pos_;
  pos_ += n;
  return p;
}

std::string Record::chars(std::size_t count, bool wide) {
  std::u16string units;
  units.reserve(std::min(count, data.size()));
  while (count > 0) {
    // Characters split by a CONTINUE record go on after a fresh flag byte.
    if (std::binary_search(breaks.begin(), breaks.end(), pos_)) wide = (u8() & 1) != 0;
    auto nextBreak = std::upper_bound(breaks.begin(), breaks.end(), pos_);
    std::size_t end = nextBreak == breaks.end() ? data.size() : *nextBreak;
    std::size_t unit = wide ? 2 : 1;
    std::size_t n = std::min((end - pos_) / unit, count);
    if (n == 0) fail("string runs past the record");
    for (std::size_t i = 0; i < n; ++i) {
      units += wide ? char16_t(data[pos_] | (data[pos_ + 1] << 8)) : char16_t(data[pos_]);
      pos_ += unit;
    }
    count -= n;
  }
  std::string out;
  out.reserve(units.size());
  AppendUtf16AsUtf8(out, units);
  return out;
}

namespace {
// Reads the flag byte and the optional rich-text and phonetic sizes, then the string.
std::string ReadUnicodeBody(Record& r, std::size_t count,
                            std::vector<std::pair<int, int>>* runList = nullptr) {
  std::uint8_t flags = r.u8();
  std::size_t runs = (flags & 0x08) ? r.u16() : 0;
  std::size_t ext = (flags & 0x04) ? r.u32() : 0;
  std::string s = r.chars(count, (flags & 0x01) != 0);
  if (runList) {
    runList->clear();
    for (std::size_t i = 0; i < runs; ++i) {
      const int first = r.u16(), font = r.u16();
      runList->emplace_back(first, font);
    }
  } else {
    r.skip(runs * 4);
  }
  r.skip(ext);
  return s;
}
}  // namespace

std::string Record::unicodeString16() {
  return ReadUnicodeBody(*this, u16());
}
std::string Record::unicodeString16(std::vector<std::pair<int, int>>& runs) {
  return ReadUnicodeBody(*this, u16(), &runs);
}
std::string Record::unicodeString8() {
  return ReadUnicodeBody(*this, u8());
}

// ---- RecordCursor ----

void RecordCursor::seek(std::size_t offset) {
  pos_ = std::min(offset, stream_.size());
}

bool RecordCursor::next(Record& r) {
  if (pos_ >= stream_.size()) return false;
  auto header = [&](std::size_t at, std::uint16_t& code, std::size_t& len) {
    if (stream_.size() - at < 4) throw XlsError("truncated record header", std::int64_t(at));
    code = std::uint16_t(stream_[at] | (stream_[at + 1] << 8));
    len = std::size_t(stream_[at + 2] | (stream_[at + 3] << 8));
    if (stream_.size() - at - 4 < len)
      throw XlsError("record runs past the end of the stream", std::int64_t(at));
  };
  std::uint16_t code;
  std::size_t len;
  header(pos_, code, len);
  r.code = code;
  r.offset = std::int64_t(pos_);
  r.data.assign(stream_.begin() + pos_ + 4, stream_.begin() + pos_ + 4 + len);
  r.breaks.clear();
  r.seek(0);
  pos_ += 4 + len;
  while (stream_.size() - pos_ >= 4) {
    std::uint16_t c2;
    std::size_t l2;
    if (std::uint16_t(stream_[pos_] | (stream_[pos_ + 1] << 8)) != rec::kContinue) break;
    header(pos_, c2, l2);
    r.breaks.push_back(r.data.size());
    r.data.insert(r.data.end(), stream_.begin() + pos_ + 4, stream_.begin() + pos_ + 4 + l2);
    pos_ += 4 + l2;
  }
  return true;
}

// ---- RecordBuilder ----

RecordBuilder& RecordBuilder::u8(std::uint8_t v) {
  data_.push_back(v);
  return *this;
}
RecordBuilder& RecordBuilder::u16(std::uint16_t v) {
  data_.push_back(std::uint8_t(v));
  data_.push_back(std::uint8_t(v >> 8));
  return *this;
}
RecordBuilder& RecordBuilder::u32(std::uint32_t v) {
  for (int i = 0; i < 4; ++i) data_.push_back(std::uint8_t(v >> (8 * i)));
  return *this;
}
RecordBuilder& RecordBuilder::f64(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) data_.push_back(std::uint8_t(bits >> (8 * i)));
  return *this;
}
RecordBuilder& RecordBuilder::bytes(const std::uint8_t* p, std::size_t n) {
  data_.insert(data_.end(), p, p + n);
  return *this;
}
RecordBuilder& RecordBuilder::zeros(std::size_t n) {
  data_.insert(data_.end(), n, 0);
  return *this;
}

namespace {
void AppendChars(RecordBuilder& b, const std::u16string& u) {
  bool wide = std::any_of(u.begin(), u.end(), [](char16_t c) { return c > 0xFF; });
  b.u8(wide ? 1 : 0);
  for (char16_t c : u) {
    if (wide)
      b.u16(c);
    else
      b.u8(std::uint8_t(c));
  }
}
}  // namespace

RecordBuilder& RecordBuilder::unicodeString16(const std::string& utf8) {
  std::u16string u = Utf8ToUtf16(utf8);
  if (u.size() > 0xFFFF) u.resize(0xFFFF);
  u16(std::uint16_t(u.size()));
  AppendChars(*this, u);
  return *this;
}

RecordBuilder& RecordBuilder::unicodeString8(const std::string& utf8) {
  std::u16string u = Utf8ToUtf16(utf8);
  if (u.size() > 0xFF) u.resize(0xFF);
  u8(std::uint8_t(u.size()));
  AppendChars(*this, u);
  return *this;
}

void RecordBuilder::patch16(std::size_t at, std::uint16_t v) {
  data_.at(at) = std::uint8_t(v);
  data_.at(at + 1) = std::uint8_t(v >> 8);
}

void RecordBuilder::patch32(std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) data_.at(at + i) = std::uint8_t(v >> (8 * i));
}

void AppendRecord(Bytes& stream, std::uint16_t code, const std::vector<std::uint8_t>& data) {
  std::size_t done = 0;
  do {
    std::size_t n = std::min(kMaxRecordData, data.size() - done);
    std::uint16_t c = done == 0 ? code : std::uint16_t(rec::kContinue);
    stream.push_back(std::uint8_t(c));
    stream.push_back(std::uint8_t(c >> 8));
    stream.push_back(std::uint8_t(n));
    stream.push_back(std::uint8_t(n >> 8));
    stream.insert(stream.end(), data.begin() + done, data.begin() + done + n);
    done += n;
  } while (done < data.size());
}

void AppendRecord(Bytes& stream, std::uint16_t code, RecordBuilder& b) {
  AppendRecord(stream, code, b.data());
}

void AppendStringRecord(Bytes& stream, std::uint16_t code, const std::string& utf8) {
  std::u16string u = Utf8ToUtf16(utf8);
  if (u.size() > 0xFFFF) u.resize(0xFFFF);
  const bool wide = std::any_of(u.begin(), u.end(), [](char16_t c) { return c > 0xFF; });
  const std::size_t unit = wide ? 2 : 1;
  std::vector<std::uint8_t> data{std::uint8_t(u.size()), std::uint8_t(u.size() >> 8)};
  std::size_t done = 0;
  do {
    // Each piece starts with the flag byte: a reader takes the characters in a CONTINUE
    // record as a string of their own width.
    data.push_back(wide ? 1 : 0);
    std::size_t n = std::min((kMaxRecordData - data.size()) / unit, u.size() - done);
    for (std::size_t k = done; k < done + n; ++k) {
      data.push_back(std::uint8_t(u[k]));
      if (wide) data.push_back(std::uint8_t(u[k] >> 8));
    }
    done += n;
    AppendRecord(stream, code, data);
    code = rec::kContinue;
    data.clear();
  } while (done < u.size());
}

}  // namespace numora::xls
