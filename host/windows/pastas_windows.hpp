#pragma once

#include <filesystem>
#include <string>

#include "nucleo/pastas.hpp"

namespace quintabel {

inline constexpr const wchar_t* ID_APLICACAO = L"br.com.quintabel.app";

// The user's data folder (RoamingAppData\br.com.quintabel.app) and Documents,
// from the known folders, so a Documents moved elsewhere or redirected to
// OneDrive is followed. Throws std::runtime_error when Windows has none.
Pastas pastas_do_usuario();

// LocalAppData\br.com.quintabel.app: what belongs to this machine only, such
// as the app window's browser profile.
std::filesystem::path pasta_local();

// A known folder by its id (FOLDERID_*). Throws std::runtime_error.
std::filesystem::path pasta_conhecida(const GUID& id);

}  // namespace quintabel
