#!/usr/bin/env bash
# quintabel.exe under Wine as users run it (no test mode: its own dialogs and
# shell, the prefix user's own folders), with the stand-in for msedge.exe: a
# restore closes the window, the program starts itself again, completes the
# restore at its start and opens a new window. Needs WINEPREFIX prepared by
# scripts/testar-windows; leaves the prefix user's data folder as it found it.
# Usage: teste_reinicio.sh QUINTABEL_EXE EDGE_SUBSTITUTO_EXE
set -uo pipefail
programa=$1
substituto=$2

w() { winepath -w "$1" 2>/dev/null; }
dados=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')" 2>/dev/null)/br.com.quintabel.app
if [ -e "$dados" ]; then echo "a pasta de dados do usuário já existe: $dados"; exit 1; fi
tmp=$(mktemp -d)
limpar() {
  touch "$tmp/fechar"
  wine reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\App Paths\msedge.exe' /f >/dev/null 2>&1
  # Whichever program is running ends with its window.
  for ((i = 0; i < 100; i++)); do pgrep -f '^[A-Za-z]:.*quintabel\.exe' >/dev/null || break; sleep 0.2; done
  rm -rf "$tmp" "$dados"
}
trap limpar EXIT

falhas=0
verificar() {  # verificar DESCRIÇÃO COMANDO...
  if "${@:2}"; then echo "ok: $1"; else echo "FALHOU: $1"; falhas=$((falhas + 1)); fi
}
esperar() {  # esperar VEZES COMANDO...: a bounded wait, 200 ms apart
  local i
  for ((i = 0; i < $1; i++)); do "${@:2}" && return 0; sleep 0.2; done
  return 1
}

export QUINTABEL_REGISTRO_EDGE QUINTABEL_FECHAR_EDGE
QUINTABEL_REGISTRO_EDGE=$(w "$tmp/registro.txt")
QUINTABEL_FECHAR_EDGE=$(w "$tmp/fechar")
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\App Paths\msedge.exe' /ve /d "$(w "$substituto")" /f \
  >/dev/null 2>&1

blocos() { grep -c '^--$' "$tmp/registro.txt" 2>/dev/null || echo 0; }
janelas() { [ "$(blocos)" -ge "$1" ]; }
entrada_da_janela() { sed -n "/^--app=/p" "$tmp/registro.txt" | sed -n "$1p" | tr -d '\r' | sed 's/^--app=//'; }
api() {  # api ENTRADA CORPO
  curl -s --max-time 30 -H "X-Quintabel-Token: ${1##*token=}" --data "$2" "${1%%/\?token=*}/api"
}

wine "$programa" </dev/null >/dev/null 2>&1 &
verificar "a primeira janela abriu" esperar 300 janelas 1
primeira=$(entrada_da_janela 1)
banco='"db":"sqlite:quintabel.db"'
api "$primeira" "{\"tipo\":\"sql\",\"op\":\"load\",$banco}" >/dev/null
verificar "o banco do usuário foi criado" test -f "$dados/quintabel.db"

# The backup: this database with one mark of its own.
sqlite3 "$dados/quintabel.db" ".backup '$tmp/backup.db'"
sqlite3 "$tmp/backup.db" "CREATE TABLE marca_do_backup (x); INSERT INTO marca_do_backup VALUES (42);"
resposta=$(api "$primeira" "{\"tipo\":\"comando\",\"nome\":\"restaurar_backup\",\"args\":{\"origem\":\"$(w "$tmp/backup.db" | sed 's/\\/\\\\/g')\"}}")
verificar "o pedido de restauração não volta com erro" bash -c "! grep -q '\"erro\"' <<<'$resposta'"

verificar "o programa reiniciado abriu outra janela" esperar 300 janelas 2
segunda=$(entrada_da_janela 2)
verificar "com outro token" test "${segunda##*token=}" != "${primeira##*token=}"
api "$segunda" "{\"tipo\":\"sql\",\"op\":\"load\",$banco}" >/dev/null
verificar "o banco em uso é o do backup" \
  grep -q '"x":42' <<<"$(api "$segunda" "{\"tipo\":\"sql\",\"op\":\"select\",$banco,\"query\":\"SELECT x FROM marca_do_backup\"}")"
verificar "os dados de antes ficaram guardados" test -f "$dados/antes_da_restauracao.db"
verificar "o log tem as duas partidas" test "$(grep -c 'programa iniciado' "$dados/diagnostico.log")" -eq 2
uma_janela() { [ "$(pgrep -fc '^[A-Za-z]:.*edge_substituto\.exe')" -eq 1 ]; }
um_programa() { [ "$(pgrep -fc '^[A-Za-z]:.*quintabel\.exe')" -eq 1 ]; }
verificar "a primeira janela foi fechada" esperar 300 uma_janela
verificar "um só programa está aberto" esperar 300 um_programa

touch "$tmp/fechar"
so_fim() { ! pgrep -f '^[A-Za-z]:.*quintabel\.exe' >/dev/null; }
verificar "o programa reiniciado termina quando a janela fecha" esperar 300 so_fim
verificar "com o banco fechado" grep -q "programa encerrado: a janela foi fechada" "$dados/diagnostico.log"
[ "$falhas" -eq 0 ] || { echo "--- log"; cat "$dados/diagnostico.log"; }
exit $((falhas > 0))
