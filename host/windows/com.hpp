#pragma once

#include <windows.h>
#include <objbase.h>

#include <memory>

namespace quintabel {

// Owns one COM interface reference.
struct SoltarCom {
  void operator()(IUnknown* i) const {
    if (i != nullptr) i->Release();
  }
};
template <typename T>
using Com = std::unique_ptr<T, SoltarCom>;

// Memory COM handed over (CoTaskMemAlloc), freed with CoTaskMemFree.
struct LiberarMemoriaCom {
  void operator()(void* p) const { CoTaskMemFree(p); }
};
template <typename T>
using MemoriaCom = std::unique_ptr<T, LiberarMemoriaCom>;

// Owns a kernel handle (process, event, file).
struct FecharAlca {
  void operator()(HANDLE h) const {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};
using Alca = std::unique_ptr<void, FecharAlca>;

inline Alca assumir_alca(HANDLE h) { return Alca(h == INVALID_HANDLE_VALUE ? nullptr : h); }

}  // namespace quintabel
