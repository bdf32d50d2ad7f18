/*
 * Looks up the user's known folders through the shell and builds the program's own paths on them.
 */
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "pastas_windows.hpp"

#include <stdexcept>

#include "com.hpp"
#include "nucleo/sistema.hpp"

namespace quintabel {

namespace fs = std::filesystem;

fs::path pasta_conhecida(const GUID& id) {
  PWSTR bruto = nullptr;
  const HRESULT r = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &bruto);
  // Owned before the check, so the throw frees the buffer too.
  const MemoriaCom<wchar_t> caminho(bruto);
  // The low 16 bits carry the Win32 code: 0x80070002 gives 2.
  if (FAILED(r) || caminho == nullptr)
    throw std::runtime_error("pasta do Windows indisponível: " + texto_erro_sistema(static_cast<int>(r & 0xFFFF)));
  return fs::path(caminho.get());
}

Pastas pastas_do_usuario() {
  return Pastas{pasta_conhecida(FOLDERID_RoamingAppData) / ID_APLICACAO, pasta_conhecida(FOLDERID_Documents)};
}

fs::path pasta_local() { return pasta_conhecida(FOLDERID_LocalAppData) / ID_APLICACAO; }

}  // namespace quintabel
