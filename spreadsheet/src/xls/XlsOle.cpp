// libgsf stays inside this file: glib's headers must not meet Qt's.
#include "numora/xls/XlsOle.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "numora/NmFiles.h"
#include "numora/xls/XlsError.h"

namespace numora::xls {

namespace {

void InitGsf() {
  static std::once_flag once;
  std::call_once(once, [] { gsf_init(); });
}

// Owns one GObject reference.
template <typename T>
class GRef {
 public:
  explicit GRef(T* p = nullptr) : p_(p) {}
  ~GRef() {
    if (p_) g_object_unref(p_);
  }
  GRef(const GRef&) = delete;
  GRef& operator=(const GRef&) = delete;
  T* get() const { return p_; }
  void reset(T* p) {
    if (p_) g_object_unref(p_);
    p_ = p;
  }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_;
};

std::string TakeMessage(GError* err, const char* fallback) {
  std::string msg = err && err->message ? err->message : fallback;
  if (err) g_error_free(err);
  return msg;
}

// Larger streams than this are refused: an Excel 97 workbook holds at most 256 x 65536
// cells per sheet, and a hostile directory entry must not make us read without end.
constexpr gsf_off_t kMaxStream = gsf_off_t{1} << 30;

// The child stream named NAME in any case, or nullptr.
GsfInput* ChildNamed(GsfInfile* dir, const char* name) {
  int n = gsf_infile_num_children(dir);
  for (int i = 0; i < n; ++i) {
    const char* child = gsf_infile_name_by_index(dir, i);
    if (child && g_ascii_strcasecmp(child, name) == 0) return gsf_infile_child_by_index(dir, i);
  }
  return nullptr;
}

Bytes ReadFromInput(GsfInput* input) {
  GError* err = nullptr;
  GRef<GsfInfile> ole(gsf_infile_msole_new(input, &err));
  if (!ole) throw XlsError("not an Excel 97 workbook: " + TakeMessage(err, "no compound file"));
  // Excel 97 and later name the stream "Workbook", Excel 5 and 95 "Book"; other writers
  // spell them in other cases, which Excel and the peers accept.
  GRef<GsfInput> stream(ChildNamed(ole.get(), "Workbook"));
  if (!stream) stream.reset(ChildNamed(ole.get(), "Book"));
  if (!stream) throw XlsError("not an Excel 97 workbook: the compound file has no Workbook stream");
  gsf_off_t size = gsf_input_size(stream.get());
  if (size < 0 || size > kMaxStream) throw XlsError("the workbook stream is too large");
  Bytes out;
  constexpr gsf_off_t kChunk = 1 << 20;
  while (gsf_off_t(out.size()) < size) {
    std::size_t n = std::size_t(std::min(kChunk, size - gsf_off_t(out.size())));
    const guint8* data = gsf_input_read(stream.get(), n, nullptr);
    if (!data)
      throw XlsError("the compound file is damaged: the workbook stream ends early",
                     std::int64_t(out.size()));
    out.insert(out.end(), data, data + n);
  }
  return out;
}

}  // namespace

Bytes ReadWorkbookStream(const std::string& path) {
  InitGsf();
  GError* err = nullptr;
  GRef<GsfInput> input(gsf_input_stdio_new(path.c_str(), &err));
  if (!input) throw XlsError("cannot open " + path + ": " + TakeMessage(err, "unknown error"));
  return ReadFromInput(input.get());
}

Bytes ReadWorkbookStream(const std::uint8_t* data, std::size_t size) {
  InitGsf();
  GRef<GsfInput> input(gsf_input_memory_new(data, gsf_off_t(size), FALSE));
  if (!input) throw XlsError("cannot read the workbook from memory");
  return ReadFromInput(input.get());
}

Bytes MakeCompoundFile(const Bytes& stream, const char* streamName) {
  InitGsf();
  GRef<GsfOutput> sink(gsf_output_memory_new());
  {
    GRef<GsfOutfile> ole(gsf_outfile_msole_new(sink.get()));
    GRef<GsfOutput> child(gsf_outfile_new_child(ole.get(), streamName, FALSE));
    if (!child || !gsf_output_write(child.get(), stream.size(), stream.data()) ||
        !gsf_output_close(child.get()) || !gsf_output_close(GSF_OUTPUT(ole.get())))
      throw XlsError("cannot build the compound file");
  }
  gsf_off_t size = gsf_output_size(sink.get());
  const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
  if (!bytes || size <= 0) throw XlsError("cannot build the compound file");
  Bytes out(bytes, bytes + size);
  return out;
}

void WriteFileAtomically(const std::string& path, const Bytes& bytes) {
  const std::string error = numora::WriteFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!error.empty()) throw XlsError(error);
}

}  // namespace numora::xls
