// The link to the native host. In the application window the page talks to
// the host through WebKit's script message handler; in a browser during
// development and in tests it talks to the loopback server over HTTP. This is
// the only module that knows which one is in use.

import type { Linha, Valor } from './tipos';
import { explicarFalhaDoBanco } from './falhaDoBanco';

type Pedido = Record<string, unknown>;

interface CanalWebkit {
  postMessage(mensagem: string): Promise<unknown>;
}

interface Servidor {
  url: string;
  token: string;
}

let servidor: Servidor | undefined;

/** Points the link at a loopback server (tests running outside a browser). */
export function usarServidor(url: string, token: string): void {
  servidor = { url: url.replace(/\/+$/, ''), token };
}

function canalWebkit(): CanalWebkit | undefined {
  const global = globalThis as { webkit?: { messageHandlers?: { quintabel?: CanalWebkit } } };
  return global.webkit?.messageHandlers?.quintabel;
}

// Every failure reaches callers as one plain text, whatever the transport
// threw: the host's own failure text, an Error's message, anything else as text.
function textoDaFalha(erro: unknown): string {
  if (typeof erro === 'string') return erro;
  if (erro instanceof Error) return erro.message;
  if (erro && typeof erro === 'object' && 'message' in erro && typeof erro.message === 'string') return erro.message;
  return String(erro);
}

async function pelaJanela(canal: CanalWebkit, pedido: Pedido): Promise<unknown> {
  const resposta = await canal.postMessage(JSON.stringify(pedido));
  return typeof resposta === 'string' ? JSON.parse(resposta) : resposta;
}

async function peloServidor(pedido: Pedido): Promise<unknown> {
  const cabecalhos: Record<string, string> = { 'Content-Type': 'application/json' };
  if (servidor) cabecalhos['X-Quintabel-Token'] = servidor.token;
  const resposta = await fetch(servidor ? `${servidor.url}/api` : '/api', {
    method: 'POST',
    body: JSON.stringify(pedido),
    headers: cabecalhos,
    credentials: 'same-origin',
  });
  if (!resposta.ok) throw `O programa recusou o pedido (HTTP ${resposta.status}).`;
  const corpo = (await resposta.json()) as { ok?: unknown; erro?: unknown };
  if (corpo.erro !== undefined && corpo.erro !== null) throw textoDaFalha(corpo.erro);
  return corpo.ok ?? null;
}

async function pedir<T>(pedido: Pedido): Promise<T> {
  try {
    const canal = canalWebkit();
    return (await (canal ? pelaJanela(canal, pedido) : peloServidor(pedido))) as T;
  } catch (erro) {
    throw textoDaFalha(erro);
  }
}

export function invocar<T>(comando: string, args: Record<string, unknown> = {}): Promise<T> {
  return pedir<T>({ tipo: 'comando', nome: comando, args });
}

function pedidoSql(op: string, db: string, extra: Pedido = {}): Pedido {
  return { tipo: 'sql', op, db, ...extra };
}

function pedirSql<T>(pedido: Pedido): Promise<T> {
  return pedir<T>(pedido).catch((texto: string) => {
    throw explicarFalhaDoBanco(texto);
  });
}

function comTransacao(tx: string | undefined): Pedido {
  return tx === undefined ? {} : { tx };
}

/** The SQL bridge: `$n` parameters bound from `valores` in order. */
export const sql = {
  carregar: (db: string) => pedirSql<string>(pedidoSql('load', db)),
  executar: (db: string, query: string, valores: readonly Valor[] = [], tx?: string) =>
    pedirSql<[number, number | null]>(pedidoSql('execute', db, { query, values: valores, ...comTransacao(tx) })),
  selecionar: <T = Linha>(db: string, query: string, valores: readonly Valor[] = [], tx?: string) =>
    pedirSql<T[]>(pedidoSql('select', db, { query, values: valores, ...comTransacao(tx) })),
  fechar: (db: string) => pedirSql<null>(pedidoSql('close', db)).then(() => undefined),
  iniciar: (db: string) => pedirSql<string>(pedidoSql('begin', db)),
  confirmar: (db: string, tx: string) => pedirSql<null>(pedidoSql('commit', db, { tx })).then(() => undefined),
  reverter: (db: string, tx: string) => pedirSql<null>(pedidoSql('rollback', db, { tx })).then(() => undefined),
};

export interface FiltroArquivo {
  nome: string;
  extensoes: string[];
}

/** Resolves with the chosen path, or null when the user cancels. */
export function escolherArquivo(titulo: string, filtros: FiltroArquivo[]): Promise<string | null> {
  return pedir<string | null>({ tipo: 'dialogo', op: 'abrir', titulo, filtros });
}

export function escolherPasta(titulo: string): Promise<string | null> {
  return pedir<string | null>({ tipo: 'dialogo', op: 'pasta', titulo });
}

export function salvarArquivo(titulo: string, nomeSugerido: string, filtros: FiltroArquivo[]): Promise<string | null> {
  return pedir<string | null>({ tipo: 'dialogo', op: 'salvar', titulo, nome: nomeSugerido, filtros });
}

export async function abrirEndereco(endereco: string): Promise<void> {
  await pedir<null>({ tipo: 'shell', op: 'abrir_endereco', endereco });
}

export async function abrirArquivo(caminho: string): Promise<void> {
  await pedir<null>({ tipo: 'shell', op: 'abrir_arquivo', caminho });
}

/** Opens the file manager with the item or items selected. */
export async function mostrarNaPasta(caminhos: string | readonly string[]): Promise<void> {
  const lista = typeof caminhos === 'string' ? [caminhos] : [...caminhos];
  await pedir<null>({ tipo: 'shell', op: 'mostrar_na_pasta', caminhos: lista });
}

/** The program's version text. */
export function lerVersao(): Promise<string> {
  return pedir<string>({ tipo: 'versao' });
}

/** What the host could not do at start (a restore it did not complete), told once per run; null otherwise. */
export function avisoDeInicio(): Promise<string | null> {
  return pedir<string | null>({ tipo: 'aviso_de_inicio' });
}
