#pragma once

#include <filesystem>

namespace quintabel {

// Base folders, injected so that tests and the loopback server use temp dirs.
struct Pastas {
  std::filesystem::path dados;       // per-user data folder (created on demand)
  std::filesystem::path documentos;  // the user's Documents folder; the app uses documentos/"Quintabel"
};

}  // namespace quintabel
