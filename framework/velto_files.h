#pragma once
// The framework's file utility: write a text file, delete a file. Static operations; the
// component only gives them a home that survives scene changes. Any thread.
#include <stdexcept>
#include <string>

#include "engine/core/component.h"

namespace framework {

class VeltoFilesError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class VeltoFiles : public engine::Component {
 public:
  void Awake() override;
  void OnDestroy() override;

  // Writes `fileContent` (UTF-8, no byte-order mark) to filePath/fileName, creating the folder
  // first. The text goes to a temporary file that replaces the old one only once it is complete.
  // A file name that is empty, ".", "..", or holds "/" or NUL is refused. Throws VeltoFilesError.
  static void Create(const std::string& filePath, const std::string& fileName, const std::string& fileContent);
  // Deletes a file; a missing path or a folder is left alone with a warning.
  static void Delete(const std::string& path);

  static VeltoFiles* Instance() { return instance_; }

 private:
  static VeltoFiles* instance_;
};

}  // namespace framework
