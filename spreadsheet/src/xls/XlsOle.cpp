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

#include "numora/engine/NmFiles.h"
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

Bytes ReadAll(GsfInput* stream, const char* what) {
  gsf_off_t size = gsf_input_size(stream);
  if (size < 0 || size > kMaxStream) throw XlsError(std::string("the ") + what + " is too large");
  Bytes out;
  constexpr gsf_off_t kChunk = 1 << 20;
  while (gsf_off_t(out.size()) < size) {
    std::size_t n = std::size_t(std::min(kChunk, size - gsf_off_t(out.size())));
    const guint8* data = gsf_input_read(stream, n, nullptr);
    if (!data)
      throw XlsError(std::string("the compound file is damaged: the ") + what + " ends early",
                     std::int64_t(out.size()));
    out.insert(out.end(), data, data + n);
  }
  return out;
}

bool IsWorkbookStream(const char* name) {
  return g_ascii_strcasecmp(name, "Workbook") == 0 || g_ascii_strcasecmp(name, "Book") == 0;
}

// Everything below DIR but the workbook stream, storages before their contents.
void CollectOthers(GsfInfile* dir, const std::string& prefix, std::vector<OleEntry>& out,
                   int depth) {
  if (depth > 32 || out.size() > 10000) return;
  int n = gsf_infile_num_children(dir);
  for (int i = 0; i < n; ++i) {
    const char* name = gsf_infile_name_by_index(dir, i);
    if (!name || (prefix.empty() && IsWorkbookStream(name))) continue;
    GRef<GsfInput> child(gsf_infile_child_by_index(dir, i));
    if (!child) continue;
    OleEntry e;
    e.path = prefix + name;
    if (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0) {
      e.storage = true;
      guint8 clsid[16];
      if (GSF_IS_INFILE_MSOLE(child.get()) &&
          gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child.get()), clsid))
        e.data.assign(clsid, clsid + 16);
      out.push_back(e);
      CollectOthers(GSF_INFILE(child.get()), e.path + "/", out, depth + 1);
    } else {
      e.data = ReadAll(child.get(), "stream");
      out.push_back(std::move(e));
    }
  }
}

Bytes ReadFromInput(GsfInput* input, std::vector<OleEntry>* others = nullptr) {
  GError* err = nullptr;
  GRef<GsfInfile> ole(gsf_infile_msole_new(input, &err));
  if (!ole) throw XlsError("not an Excel 97 workbook: " + TakeMessage(err, "no compound file"));
  if (others) CollectOthers(ole.get(), "", *others, 0);
  // Excel 97 and later name the stream "Workbook", Excel 5 and 95 "Book"; other writers
  // spell them in other cases, which Excel and the peers accept.
  GRef<GsfInput> stream(ChildNamed(ole.get(), "Workbook"));
  if (!stream) stream.reset(ChildNamed(ole.get(), "Book"));
  if (!stream) throw XlsError("not an Excel 97 workbook: the compound file has no Workbook stream");
  return ReadAll(stream.get(), "workbook stream");
}

}  // namespace

Bytes ReadWorkbookStream(const std::string& path) {
  return ReadWorkbookStream(path, nullptr);
}

Bytes ReadWorkbookStream(const std::string& path, std::vector<OleEntry>* others) {
  InitGsf();
  GError* err = nullptr;
  GRef<GsfInput> input(gsf_input_stdio_new(path.c_str(), &err));
  if (!input) {
    // GLib's message starts with the file's name, which ours already gives.
    std::string why = TakeMessage(err, "unknown error");
    if (why.starts_with(path + ": ")) why.erase(0, path.size() + 2);
    throw XlsError("cannot open " + path + ": " + why);
  }
  return ReadFromInput(input.get(), others);
}

Bytes ReadWorkbookStream(const std::uint8_t* data, std::size_t size) {
  InitGsf();
  GRef<GsfInput> input(gsf_input_memory_new(data, gsf_off_t(size), FALSE));
  if (!input) throw XlsError("cannot read the workbook from memory");
  return ReadFromInput(input.get());
}

Bytes MakeCompoundFile(const Bytes& stream, const char* streamName,
                       const std::vector<OleEntry>& others) {
  InitGsf();
  GRef<GsfOutput> sink(gsf_output_memory_new());
  {
    GRef<GsfOutfile> ole(gsf_outfile_msole_new(sink.get()));
    GRef<GsfOutput> child(gsf_outfile_new_child(ole.get(), streamName, FALSE));
    if (!child || !gsf_output_write(child.get(), stream.size(), stream.data()) ||
        !gsf_output_close(child.get()))
      throw XlsError("cannot build the compound file");
    // Storages stay open while what they hold is written; a storage is closed once the
    // entries below it are done (they come right after it).
    std::vector<std::pair<std::string, GsfOutfile*>> open;  // path, storage (owned)
    auto closeUntil = [&](const std::string& path) {
      while (!open.empty() && path.rfind(open.back().first + "/", 0) != 0) {
        gsf_output_close(GSF_OUTPUT(open.back().second));
        g_object_unref(open.back().second);
        open.pop_back();
      }
    };
    bool ok = true;
    for (const OleEntry& e : others) {
      if (e.path.empty()) continue;
      closeUntil(e.path);
      GsfOutfile* parent = open.empty() ? ole.get() : open.back().second;
      std::string name = e.path.substr(e.path.rfind('/') + 1);
      if (!open.empty() && e.path.rfind(open.back().first + "/", 0) != 0) continue;
      if (open.empty() && e.path.find('/') != std::string::npos)
        continue;  // its storage is missing
      GsfOutput* out = gsf_outfile_new_child(parent, name.c_str(), e.storage ? TRUE : FALSE);
      if (!out) {
        ok = false;
        continue;
      }
      if (e.storage) {
        if (e.data.size() == 16)
          gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(out), e.data.data());
        open.push_back({e.path, GSF_OUTFILE(out)});
      } else {
        ok &= gsf_output_write(out, e.data.size(), e.data.data()) && gsf_output_close(out);
        g_object_unref(out);
      }
    }
    closeUntil("");
    if (!ok || !gsf_output_close(GSF_OUTPUT(ole.get())))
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
