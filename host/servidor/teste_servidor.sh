#!/usr/bin/env bash
# The loopback server's gate and its test double, end to end over HTTP:
#   teste_servidor.sh build/quintabel-servidor
set -euo pipefail
servidor=$1
tmp=$(mktemp -d)
pid=
pid_outro=
encerrar() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "$pid_outro" ] && kill "$pid_outro" 2>/dev/null && wait "$pid_outro" 2>/dev/null
  rm -rf "$tmp"
}
trap encerrar EXIT

iniciar() {  # iniciar NOME: starts one server in $tmp/NOME; sets iniciado_pid, iniciado_porta, iniciado_token
  mkdir -p "$tmp/$1"
  "$servidor" --dados "$tmp/$1/dados" --documentos "$tmp/$1/docs" >"$tmp/$1/saida" 2>"$tmp/$1/erros" &
  iniciado_pid=$!
  for _ in $(seq 100); do
    [ -s "$tmp/$1/saida" ] && break
    sleep 0.1
  done
  local linha
  linha=$(head -n1 "$tmp/$1/saida")
  [[ $linha =~ ^http://127\.0\.0\.1:([0-9]+)/\?token=([0-9a-f]{64})$ ]] || { echo "first line: '$linha'"; cat "$tmp/$1/erros"; exit 1; }
  iniciado_porta=${BASH_REMATCH[1]}
  iniciado_token=${BASH_REMATCH[2]}
}
iniciar este
pid=$iniciado_pid
porta=$iniciado_porta
token=$iniciado_token
base=http://127.0.0.1:$porta
# A second run beside it: its token must open nothing here.
iniciar outro
pid_outro=$iniciado_pid
token_outro=$iniciado_token
[ "$token_outro" != "$token" ] || { echo "two runs got the same token"; exit 1; }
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
# The token with its last digit changed (to a different one, whatever it was).
[ "${token: -1}" = 0 ] && token_errado=${token%?}1 || token_errado=${token%?}0
confere "sem token" 403 "$(status -X POST --data "$versao" "$base/api")"
confere "token errado" 403 "$(status -H "X-Quintabel-Token: $token_errado" -X POST --data "$versao" "$base/api")"
confere "Host alheio" 403 "$(status -H "X-Quintabel-Token: $token" -H "Host: localhost:$porta" -X POST --data "$versao" "$base/api")"
confere "token errado na URL" 403 "$(status "$base/?token=abc")"
confere "página sem token" 403 "$(status "$base/")"
confere "token de outra execução" 403 "$(status -H "X-Quintabel-Token: $token_outro" -X POST --data "$versao" "$base/api")"
confere "cookie de outra execução" 403 "$(status -b "quintabel_token=$token_outro" -X POST --data "$versao" "$base/api")"
confere "token de outra execução na URL" 403 "$(status "$base/?token=$token_outro")"
confere "sem Host" 403 "$(status -H "X-Quintabel-Token: $token" -H "Host:" -X POST --data "$versao" "$base/api")"
confere "Host de outra porta" 403 "$(status -H "X-Quintabel-Token: $token" -H "Host: 127.0.0.1:1" -X POST --data "$versao" "$base/api")"
confere "Host com sufixo" 403 "$(status -H "X-Quintabel-Token: $token" -H "Host: 127.0.0.1:$porta.exemplo.com" -X POST --data "$versao" "$base/api")"
confere "versão" '{"ok":"1.1.1"}' "$(api "$versao")"

# Refused requests have no effect: nothing written, nothing logged, no dialog answer queued.
marca=recusado-$RANDOM
gravar="{\"tipo\":\"comando\",\"nome\":\"salvar_binario\",\"args\":{\"caminho\":\"$tmp/$marca.bin\",\"dados\":[1]}}"
registrar="{\"tipo\":\"comando\",\"nome\":\"registrar_log\",\"args\":{\"texto\":\"$marca\"}}"
for corpo in "$gravar" "$registrar"; do
  confere "sem token, sem efeito" 403 "$(status -X POST --data "$corpo" "$base/api")"
  confere "outra execução, sem efeito" 403 "$(status -H "X-Quintabel-Token: $token_outro" -X POST --data "$corpo" "$base/api")"
  confere "Host alheio, sem efeito" 403 "$(status -H "X-Quintabel-Token: $token" -H "Host: localhost:$porta" -X POST --data "$corpo" "$base/api")"
done
confere "diálogo de outra execução" 403 "$(status -H "X-Quintabel-Token: $token_outro" --data '{"resposta":"/tmp/y.db"}' "$base/teste/dialogo")"
confere "shell de outra execução" 403 "$(status -H "X-Quintabel-Token: $token_outro" "$base/teste/shell")"
confere "arquivo recusado não existe" no "$( [ -e "$tmp/$marca.bin" ] && echo yes || echo no)"
confere "log recusado não existe" 0 "$(cat "$tmp"/*/dados/diagnostico.log 2>/dev/null | grep -c "$marca")"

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

[ "$falhas" -eq 0 ] || { cat "$tmp/este/erros"; exit 1; }
echo "servidor local: tudo certo"
