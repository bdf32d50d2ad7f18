#pragma once

#include <memory>

#include <glib-object.h>

namespace quintabel {

// Owning references to GLib-style handles: the pointer is released with the
// given function (g_object_unref, g_bytes_unref, ...) when the holder dies.
template <auto liberar>
struct Liberador {
  template <typename T>
  void operator()(T* p) const {
    liberar(p);
  }
};

template <typename T, auto liberar>
using Posse = std::unique_ptr<T, Liberador<liberar>>;

template <typename T>
using ObjetoG = Posse<T, g_object_unref>;

using ErroG = Posse<GError, g_error_free>;
using TextoG = Posse<char, g_free>;

// Takes a full reference that a call returned ("transfer full").
template <typename T>
ObjetoG<T> assumir(T* objeto) {
  return ObjetoG<T>(objeto);
}

// Adds a reference to an object someone else owns.
template <typename T>
ObjetoG<T> referenciar(T* objeto) {
  return ObjetoG<T>(static_cast<T*>(g_object_ref(objeto)));
}

}  // namespace quintabel
