#!/usr/bin/env bash
# quintabel.exe under Wine in its test mode, with a stand-in for msedge.exe
# registered under App Paths: the app window's arguments, the loopback
# service's refusals, a second start over the same data folder, and the end of
# the program when the window's browser ends (database closed, nothing left
# running). Needs WINEPREFIX prepared by scripts/testar-windows.
# Usage: teste_programa.sh QUINTABEL_EXE EDGE_SUBSTITUTO_EXE
set -uo pipefail
programa=$1
substituto=$2

tmp=$(mktemp -d)
pid=""
limpar() {
  touch "$tmp/fechar"
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  wine reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\App Paths\msedge.exe' /f >/dev/null 2>&1
  rm -rf "$tmp"
}
trap limpar EXIT

falhas=0
verificar() {  # verificar DESCRIÇÃO COMANDO...
  if "${@:2}"; then echo "ok: $1"; else echo "FALHOU: $1"; falhas=$((falhas + 1)); fi
}
# Waits for a condition a bounded number of times, 200 ms apart.
esperar() {  # esperar VEZES COMANDO...
  local i
  for ((i = 0; i < $1; i++)); do "${@:2}" && return 0; sleep 0.2; done
  return 1
}
w() { winepath -w "$1" 2>/dev/null; }

mkdir -p "$tmp/dados" "$tmp/documentos"
export QUINTABEL_REGISTRO_EDGE QUINTABEL_FECHAR_EDGE
QUINTABEL_REGISTRO_EDGE=$(w "$tmp/registro.txt")
QUINTABEL_FECHAR_EDGE=$(w "$tmp/fechar")
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\App Paths\msedge.exe' /ve /d "$(w "$substituto")" /f \
  >/dev/null 2>&1

wine "$programa" --automacao --dados "$(w "$tmp/dados")" --documentos "$(w "$tmp/documentos")" \
  >"$tmp/saida" 2>"$tmp/erros" &
pid=$!

tem_linha() { [ -s "$tmp/saida" ] && grep -q . "$tmp/saida"; }
if ! esperar 300 tem_linha; then
  echo "FALHOU: o programa não escreveu o endereço de entrada"; cat "$tmp/erros"; exit 1
fi
entrada=$(head -n 1 "$tmp/saida" | tr -d '\r')
verificar "endereço de entrada em 127.0.0.1 com token" \
  grep -Eq '^http://127\.0\.0\.1:[0-9]+/\?token=[0-9a-f]{64}$' <<<"$entrada"
origem=${entrada%%/\?token=*}
hospedeiro=${origem#http://}
porta=${hospedeiro#*:}
token=${entrada##*token=}

blocos() { grep -c '^--$' "$tmp/registro.txt" 2>/dev/null || echo 0; }
um_bloco() { [ "$(blocos)" -ge 1 ]; }
verificar "o Edge (substituto) foi iniciado" esperar 300 um_bloco
argumentos=$(sed -n '1,/^--$/p' "$tmp/registro.txt" | tr -d '\r')
local_app=$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
verificar "modo aplicativo no endereço de entrada" grep -Fxq -- "--app=$entrada" <<<"$argumentos"
verificar "perfil próprio em LocalAppData" \
  grep -Eq -- "^--user-data-dir=$(sed 's/[\\.]/\\&/g' <<<"$local_app")\\\\br\\.com\\.quintabel\\.app\\\\janela-[0-9a-f]{8}$" \
  <<<"$argumentos"
verificar "sem as páginas de primeira execução" grep -Fxq -- "--no-first-run" <<<"$argumentos"
verificar "janela do tamanho da do Linux" grep -Fxq -- "--window-size=1366,820" <<<"$argumentos"

# Only 127.0.0.1 listens on that port.
escutas=$(ss -Hltn "sport = :$porta" | awk '{print $4}')
verificar "escuta só em 127.0.0.1" test "$escutas" = "127.0.0.1:$porta"

status() {  # status [curl options...] URL → HTTP status
  curl -s -o /dev/null -w '%{http_code}' --max-time 20 "$@"
}
versao='{"tipo":"versao"}'
cookie="quintabel_token=$token"
# The token with its last digit changed (to a different one, whatever it was).
[ "${token: -1}" = 0 ] && token_errado=${token%?}1 || token_errado=${token%?}0
while IFS='|' read -r descricao esperado opcoes; do
  eval "args=($opcoes)"
  verificar "$descricao ($esperado)" test "$(status "${args[@]}")" = "$esperado"
done <<EOF2
entrada com o token|303|"$entrada"
página com o cookie|200|-H "Cookie: $cookie" "$origem/"
pedido com o cookie e a origem própria|200|-H "Cookie: $cookie" -H "Origin: $origem" --data '$versao' "$origem/api"
pedido com o token no cabeçalho|200|-H "X-Quintabel-Token: $token" --data '$versao' "$origem/api"
sem token|403|--data '$versao' "$origem/api"
token errado|403|-H "X-Quintabel-Token: $token_errado" --data '$versao' "$origem/api"
entrada com token errado|403|"$origem/?token=00"
outro Host (localhost)|403|-H "Host: localhost:$porta" -H "Cookie: $cookie" "$origem/"
outro Host (nome qualquer)|403|-H "Host: quintabel.example:$porta" -H "Cookie: $cookie" --data '$versao' "$origem/api"
outra origem|403|-H "Cookie: $cookie" -H "Origin: http://quintabel.example" --data '$versao' "$origem/api"
origem nula|403|-H "Cookie: $cookie" -H "Origin: null" --data '$versao' "$origem/api"
origem em outra porta|403|-H "Cookie: $cookie" -H "Origin: http://127.0.0.1:1" --data '$versao' "$origem/api"
EOF2

cabecalhos=$(curl -s -D - -o /dev/null --max-time 20 "$entrada" | tr -d '\r')
verificar "cookie HttpOnly e SameSite=Strict" \
  grep -Eq "^Set-Cookie: quintabel_token=$token; Path=/; HttpOnly; SameSite=Strict$" <<<"$cabecalhos"

api() { curl -s --max-time 30 -H "X-Quintabel-Token: $token" -H "Origin: $origem" --data "$1" "$origem/api"; }
verificar "versão do programa" test "$(api "$versao")" = '{"ok":"1.1.1"}'
verificar "banco aberto com as migrações" \
  grep -q '"ok":\[{"n":' <<<"$(api '{"tipo":"sql","op":"load","db":"sqlite:quintabel.db"}' >/dev/null;
                              api '{"tipo":"sql","op":"select","db":"sqlite:quintabel.db","query":"SELECT count(*) AS n FROM _migrations"}')"
pasta=$(api '{"tipo":"comando","nome":"pasta_documentos","args":{"sub":"Backups"}}')
verificar "pasta de documentos com separadores do Windows" \
  test "$pasta" = "{\"ok\":$(printf '%s\\Quintabel\\Backups' "$(w "$tmp/documentos")" | sed 's/\\/\\\\/g; s/^/"/; s/$/"/')}"
api '{"tipo":"shell","op":"abrir_endereco","endereco":"https://quintabel.example"}' >/dev/null
verificar "operações do shell vão para o dublê" \
  grep -q 'quintabel.example' <<<"$(curl -s --max-time 20 -H "X-Quintabel-Token: $token" "$origem/teste/shell")"

# A second start over the same folder asks the first for a window and ends.
wine "$programa" --automacao --dados "$(w "$tmp/dados")" --documentos "$(w "$tmp/documentos")" \
  >"$tmp/saida2" 2>"$tmp/erros2"
verificar "a segunda abertura termina com 0" test $? -eq 0
verificar "a segunda abertura diz que o programa já está aberto" grep -q "já está aberto" "$tmp/erros2"
dois_blocos() { [ "$(blocos)" -ge 2 ]; }
verificar "a primeira abriu outra janela no mesmo endereço" esperar 300 dois_blocos
verificar "a outra janela tem o mesmo endereço e perfil" \
  test "$(sed -n '1,/^--$/p' "$tmp/registro.txt")" = "$(sed '1,/^--$/d' "$tmp/registro.txt" | sed -n '1,/^--$/p')"

# The user closes the window: the program ends, with the database closed.
touch "$tmp/fechar"
terminou() { ! kill -0 "$pid" 2>/dev/null; }
verificar "o programa termina quando a janela fecha" esperar 300 terminou
wait "$pid"
verificar "e termina com 0" test $? -eq 0
pid=""
verificar "o log diz que a janela foi fechada" grep -q "programa encerrado: a janela foi fechada" "$tmp/dados/diagnostico.log"
verificar "o log diz qual janela foi aberta" grep -q "janela: Microsoft Edge em modo aplicativo" "$tmp/dados/diagnostico.log"
wal_vazio() { [ ! -s "$tmp/dados/quintabel.db-wal" ]; }
verificar "o banco foi fechado (sem WAL pendente)" wal_vazio
verificar "o banco fechado abre no sqlite3" test "$(sqlite3 "$tmp/dados/quintabel.db" 'SELECT count(*) > 0 FROM _migrations')" = 1

# A browser an earlier run left on the profile: the Edge started now hands the
# window to it and ends at once, and the program lives as long as that one.
perfil=$(grep -m1 -- '^--user-data-dir=' "$tmp/registro.txt" | tr -d '\r')
rm -f "$tmp/fechar" "$tmp/registro.txt" "$tmp/dados/diagnostico.log"
wine "$substituto" "$perfil" >/dev/null 2>&1 &
pid_navegador=$!
verificar "o navegador deixado para trás está aberto" esperar 300 um_bloco
wine "$programa" --automacao --dados "$(w "$tmp/dados")" --documentos "$(w "$tmp/documentos")" \
  >"$tmp/saida" 2>"$tmp/erros" &
pid=$!
entregou() { grep -q "o Edge entregou a janela a outro já aberto" "$tmp/dados/diagnostico.log" 2>/dev/null; }
verificar "o Edge iniciado agora entregou a janela e terminou" esperar 300 entregou
entrada=$(head -n 1 "$tmp/saida" | tr -d '\r')
verificar "o programa segue atendendo" \
  test "$(curl -s --max-time 20 -H "X-Quintabel-Token: ${entrada##*token=}" --data "$versao" "${entrada%%/\?token=*}/api")" \
  = '{"ok":"1.1.1"}'
touch "$tmp/fechar"
verificar "e termina quando aquele navegador fecha" esperar 300 terminou
wait "$pid"
verificar "também com 0" test $? -eq 0
pid=""
wait "$pid_navegador"
verificar "com o banco fechado" grep -q "programa encerrado: a janela foi fechada" "$tmp/dados/diagnostico.log"

[ "$falhas" -eq 0 ] || { echo "--- erros do programa"; cat "$tmp/erros"; echo "--- log"; cat "$tmp/dados/diagnostico.log"; }
exit $((falhas > 0))
