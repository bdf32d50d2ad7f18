#!/usr/bin/env bash
# The loopback server's gate and its test double, end to end over HTTP:
#   teste_servidor.sh build/quintabel-servidor
set -euo pipefail
servidor=$1
tmp=$(mktemp -d)
pid=
encerrar() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$tmp"
}
trap encerrar EXIT

"$servidor" --dados "$tmp/dados" --documentos "$tmp/docs" >"$tmp/saida" 2>"$tmp/erros" &
pid=$!
for _ in $(seq 100); do
  [ -s "$tmp/saida" ] && break
  sleep 0.1
done
linha=$(head -n1 "$tmp/saida")
[[ $linha =~ ^http://127\.0\.0\.1:([0-9]+)/\?token=([0-9a-f]{64})$ ]] || { echo "first line: '$linha'"; cat "$tmp/erros"; exit 1; }
porta=${BASH_REMATCH[1]}
token=${BASH_REMATCH[2]}
base=http://127.0.0.1:$porta
falhas=0

confere() {  # confere DESCRIÇÃO ESPERADO OBTIDO
  if [ "$2" != "$3" ]; then
    echo "FALHOU: $1: esperado '$2', obtido '$3'"
    falhas=$((falhas + 1))
  fi
}
status() { curl -s -o /dev/null -w '%{http_code}' "$@"; }
api() { curl -s -H "X-Quintabel-Token: $token" -X POST --data "$1" "$base/api"; }

versao='{"tipo":"versao"}'
confere "sem token" 403 "$(status -X POST --data "$versao" "$base/api")"
confere "token errado" 403 "$(status -H "X-Quintabel-Token: ${token%?}0" -X POST --data "$versao" "$base/api")"
confere "Host alheio" 403 "$(status -H "X-Quintabel-Token: $token" -H "Host: localhost:$porta" -X POST --data "$versao" "$base/api")"
confere "token errado na URL" 403 "$(status "$base/?token=abc")"
confere "página sem token" 403 "$(status "$base/")"
confere "versão" '{"ok":"1.1.1"}' "$(api "$versao")"

cabecalhos=$(curl -s -D - -o /dev/null "$base/?token=$token")
confere "redireciona" 1 "$(grep -c '^HTTP/1.1 303' <<<"$cabecalhos")"
confere "cookie" 1 "$(grep -ci "^Set-Cookie: quintabel_token=$token; Path=/; HttpOnly; SameSite=Strict" <<<"$cabecalhos")"
pagina=$(curl -s -D "$tmp/cab" -b "quintabel_token=$token" "$base/")
confere "página pelo cookie" 1 "$(grep -c '<html lang="pt-BR">' <<<"$pagina")"
confere "política de conteúdo" 1 "$(grep -ci "^Content-Security-Policy: default-src 'self'" "$tmp/cab")"
confere "versão pelo cookie" '{"ok":"1.1.1"}' "$(curl -s -b "quintabel_token=$token" -X POST --data "$versao" "$base/api")"
confere "arquivo que não existe" 404 "$(status -b "quintabel_token=$token" "$base/nada.js")"

confere "diálogo na fila" null "$(curl -s -H "X-Quintabel-Token: $token" --data '{"resposta":"/tmp/x.db"}' "$base/teste/dialogo")"
dialogo='{"tipo":"dialogo","op":"abrir","titulo":"t","filtros":[]}'
confere "diálogo responde a fila" '{"ok":"/tmp/x.db"}' "$(api "$dialogo")"
confere "diálogo sem fila cancela" '{"ok":null}' "$(api "$dialogo")"
confere "diálogo sem token" 403 "$(status --data '{"resposta":null}' "$base/teste/dialogo")"
api '{"tipo":"shell","op":"abrir_endereco","endereco":"https://example.com/a"}' >/dev/null
confere "registro do shell" '[{"op":"abrir_endereco","endereco":"https://example.com/a"}]' \
  "$(curl -s -H "X-Quintabel-Token: $token" "$base/teste/shell")"

kill -TERM "$pid"
codigo=0
wait "$pid" || codigo=$?
pid=
confere "encerra com SIGTERM" 0 "$codigo"

[ "$falhas" -eq 0 ] || { cat "$tmp/erros"; exit 1; }
echo "servidor local: tudo certo"
