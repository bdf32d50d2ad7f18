#pragma once

#include <functional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

namespace quintabel {

// Rows keep their columns in the query's order, so every JSON value is ordered.
using Json = nlohmann::ordered_json;

// One failure text, already in the form the page shows (Portuguese sentence or
// "<system message> (os error N)").
struct Falha {
  std::string texto;
};

// A JSON value already written as text: the rows of a select go from SQLite
// straight into the reply's text, without a tree in between.
struct TextoJson {
  std::string texto;
};

// What every request ends with: a JSON value or one failure text.
using Resposta = std::variant<Json, Falha, TextoJson>;

// Called exactly once per request; may be called from a worker thread.
using Responder = std::function<void(Resposta)>;

}  // namespace quintabel
