/*
 * Reads and replaces whole files with one running Status: a step runs only while the earlier ones
 * succeeded, so the caller gets the first failure.
 */
#include "platform/whole_file.h"

#include <memory>

namespace zantp::platform {

Status ReadWholeFile(FileSystem& fs, const std::string& path, std::string* bytes) {
  std::unique_ptr<File> file;
  Status st = fs.OpenReadOnly(path, &file);
  uint64_t length = 0;
  if (st.ok()) st = file->Length(&length);
  if (!st.ok()) return st;
  bytes->assign(static_cast<size_t>(length), '\0');
  size_t got = 0;
  st = file->Read(0, bytes->data(), bytes->size(), &got);
  if (st.ok() && got != bytes->size()) return Status::Error(EIO, path + " was cut shorter while it was read");
  return st;
}

Status ReplaceFile(FileSystem& fs, const std::string& temp, const std::string& path, std::string_view bytes) {
  std::unique_ptr<File> file;
  Status st = fs.Create(temp, &file);
  if (st.ok()) st = file->Write(0, bytes.data(), bytes.size());
  if (st.ok()) st = file->Sync();
  // The File is given up before the rename, and after a failure too, so this code holds no handle
  // on temp when its name changes.
  file.reset();
  if (st.ok()) st = fs.Rename(temp, path);
  return st;
}

}  // namespace zantp::platform
