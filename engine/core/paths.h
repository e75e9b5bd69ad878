#pragma once
// Where things live. The data folder is read-only packaged content (the build's data/ folder by
// default, --data overrides); the persistent folder holds the settings store, the log and
// anything the app writes ($XDG_DATA_HOME/twindeck, else ~/.local/share/twindeck; --persistent
// overrides). Main thread; set once at start-up.
#include <string>

namespace engine {

class Paths {
 public:
  static std::string DataPath();
  static std::string PersistentDataPath();
  // The application's own data path; on this platform the same as the data folder.
  static std::string ApplicationDataPath() { return DataPath(); }

  static void SetDataPath(std::string path);
  // Creates the folder (owner-only) if it does not exist.
  static void SetPersistentDataPath(std::string path);
  static std::string DefaultDataPath();
  static std::string DefaultPersistentDataPath();
};

}  // namespace engine
