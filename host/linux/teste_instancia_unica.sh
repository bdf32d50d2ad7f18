#!/usr/bin/env bash
# One program per data folder, with the real executable under Xvfb and no
# session bus:
#   teste_instancia_unica.sh build/quintabel
# - a program killed with SIGKILL leaves its lock and socket files behind, and
#   the next start over that folder runs all the same;
# - a second start over the same folder ends with status 0, says why on stderr
#   and leaves the database and the log alone, while the first keeps running;
# - a start over another folder (with a broken lock file and a stray file where
#   the socket goes) runs beside the first;
# - a program closed normally removes its socket file.
set -uo pipefail
programa=$1
tmp=$(mktemp -d)
pids=()
xvfb_pid=
limpar() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp" 2>/dev/null || { sleep 1; rm -rf "$tmp" 2>/dev/null || true; }
}
trap limpar EXIT
# A signal (a CTest timeout, a closed pipe) ends through exit, so that the
# clean-up above still runs and no Xvfb or program is left behind.
trap 'exit 1' TERM INT HUP PIPE

falhas=0
falhou() {
  echo "FALHOU: $*"
  falhas=$((falhas + 1))
}

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$tmp/tela" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$tmp/tela" ] && break
  sleep 0.1
done
[ -s "$tmp/tela" ] || { echo "o Xvfb não iniciou"; cat "$tmp/xvfb.log"; exit 1; }
export DISPLAY=:$(head -n1 "$tmp/tela")
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
export NO_AT_BRIDGE=1

# casa NOME: prepares a home of its own and prints its data folder.
casa() {
  local c=$tmp/$1
  mkdir -p "$c/.config" "$c/Documents" "$c/.cache" "$c/.local/share"
  echo "$c/.config/br.com.quintabel.app"
}

# iniciar NOME SAIDA: starts the program with home NOME in the background and
# sets $ultimo to its pid.
iniciar() {
  local c=$tmp/$1
  HOME=$c XDG_CONFIG_HOME=$c/.config XDG_CACHE_HOME=$c/.cache XDG_DATA_HOME=$c/.local/share \
    "$programa" >"$2" 2>&1 &
  ultimo=$!
  pids+=("$ultimo")
}

# contar PASTA TEXTO: how many lines of the folder's log hold TEXTO.
contar() {
  local n
  n=$(grep -cF -- "$2" "$1/diagnostico.log" 2>/dev/null)
  echo "${n:-0}"
}

# esperar PASTA TEXTO N PID: waits until N lines of the folder's log hold
# TEXTO, while PID runs.
esperar() {
  for _ in $(seq 240); do
    [ "$(contar "$1" "$2")" -ge "$3" ] && return 0
    kill -0 "$4" 2>/dev/null || return 1
    sleep 0.25
  done
  return 1
}

inicio='programa iniciado, versão'
aberto='banco aberto: migração'

# esperar_fim PID: waits up to 15 s for PID to end and sets $fim to its status.
esperar_fim() {
  fim="ainda rodando"
  for _ in $(seq 60); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      fim=$?
      return
    fi
    sleep 0.25
  done
}

dados_a=$(casa a)
dados_b=$(casa b)

# A run that crashes leaves its files behind; the next start is not blocked.
iniciar a "$tmp/a1.saida"
a1=$ultimo
esperar "$dados_a" "$inicio" 1 "$a1" || falhou "a primeira abertura não iniciou: $(cat "$tmp/a1.saida")"
kill -KILL "$a1"
wait "$a1" 2>/dev/null
[ -e "$dados_a/instancia.trava" ] || falhou "sem instancia.trava depois da primeira abertura"
[ -S "$dados_a/instancia.socket" ] || falhou "sem instancia.socket depois da primeira abertura"
abertos=$(contar "$dados_a" "$aberto")
iniciar a "$tmp/a2.saida"
a2=$ultimo
esperar "$dados_a" "$inicio" 2 "$a2" && esperar "$dados_a" "$aberto" $((abertos + 1)) "$a2" ||
  falhou "uma abertura depois de um SIGKILL não iniciou: $(cat "$tmp/a2.saida")"

# Of the program and the web processes it started, only the program holds
# the lock file open: a web process that inherited it would keep the lock
# after the program crashed.
descendentes() {  # descendentes PID: PID and every process below it
  echo "$1"
  local filho
  for filho in $(ps -o pid= --ppid "$1"); do descendentes "$filho"; done
}
donos=$(for pid in $(descendentes "$a2"); do
  for fd in /proc/"$pid"/fd/*; do
    [ "$(readlink "$fd" 2>/dev/null)" = "$dados_a/instancia.trava" ] && echo "$pid"
  done
done | sort -u | tr '\n' ' ')
[ "$(descendentes "$a2" | wc -l)" -gt 1 ] || falhou "o programa não iniciou processos da página"
[ "$donos" = "$a2 " ] || falhou "instancia.trava aberto pelos processos '$donos', não só por $a2"

# A second start over the same folder hands over and ends.
log_antes=$(cat "$dados_a/diagnostico.log")
banco_antes=$(stat -c '%s %y' "$dados_a/quintabel.db" "$dados_a/quintabel.db-wal" 2>&1)
iniciar a "$tmp/a3.saida"
a3=$ultimo
esperar_fim "$a3"
[ "$fim" = 0 ] || falhou "a segunda abertura terminou com '$fim': $(cat "$tmp/a3.saida")"
esperado="o Quintabel já está aberto com a pasta de dados $dados_a: a janela aberta foi trazida para a frente."
[ "$(cat "$tmp/a3.saida")" = "$esperado" ] || falhou "a segunda abertura disse '$(cat "$tmp/a3.saida")'"
kill -0 "$a2" 2>/dev/null || falhou "a primeira abertura parou quando veio a segunda"
[ "$(cat "$dados_a/diagnostico.log")" = "$log_antes" ] || falhou "a segunda abertura escreveu no log"
[ "$(stat -c '%s %y' "$dados_a/quintabel.db" "$dados_a/quintabel.db-wal" 2>&1)" = "$banco_antes" ] ||
  falhou "a segunda abertura mexeu no banco"

# Another data folder runs beside it, whatever was left in it.
mkdir -p "$dados_b"
printf 'lixo de uma execução antiga\n' >"$dados_b/instancia.trava"
printf 'não é um socket\n' >"$dados_b/instancia.socket"
iniciar b "$tmp/b1.saida"
b1=$ultimo
esperar "$dados_b" "$inicio" 1 "$b1" || falhou "uma abertura com outra pasta de dados não iniciou: $(cat "$tmp/b1.saida")"
kill -0 "$a2" 2>/dev/null || falhou "a primeira abertura parou quando veio outra pasta"

# Both close cleanly on SIGTERM, and the socket goes with them.
for pid in "$a2" "$b1"; do
  kill -TERM "$pid" 2>/dev/null
  esperar_fim "$pid"
  [ "$fim" = 0 ] || falhou "o programa $pid terminou com '$fim' depois do SIGTERM"
done
[ -e "$dados_a/instancia.socket" ] && falhou "instancia.socket ficou depois de fechar normalmente"
[ -e "$dados_b/instancia.socket" ] && falhou "instancia.socket da outra pasta ficou depois de fechar normalmente"
pids=()

[ "$falhas" -eq 0 ] || exit 1
echo "uma abertura por pasta de dados: tudo certo"
