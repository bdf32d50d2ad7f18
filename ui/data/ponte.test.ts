import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

type Ponte = typeof import('./ponte');

let ponte: Ponte;
beforeEach(async () => {
  vi.resetModules();
  ponte = await import('./ponte');
});
afterEach(() => {
  vi.unstubAllGlobals();
});

function janela(responder: (pedido: unknown) => Promise<unknown>) {
  const postMessage = vi.fn((mensagem: string) => responder(JSON.parse(mensagem)));
  vi.stubGlobal('webkit', { messageHandlers: { quintabel: { postMessage } } });
  return postMessage;
}

function servidorHttp(responder: () => Response | Promise<Response>) {
  const buscar = vi.fn(async (_endereco: string, _init: RequestInit) => responder());
  vi.stubGlobal('fetch', buscar);
  return buscar;
}

const filtros = [{ nome: 'Backup Quintabel', extensoes: ['db'] }];

// Each operation, the request the host receives, the host's answer and what the caller gets.
const chamadas: [string, (p: Ponte) => Promise<unknown>, unknown, unknown, unknown][] = [
  ['invocar', (p) => p.invocar('pasta_documentos', { sub: 'Recibos' }), { tipo: 'comando', nome: 'pasta_documentos', args: { sub: 'Recibos' } }, '/docs/Recibos', '/docs/Recibos'],
  ['invocar sem args', (p) => p.invocar('arquivo_log'), { tipo: 'comando', nome: 'arquivo_log', args: {} }, '/d/diagnostico.log', '/d/diagnostico.log'],
  ['carregar', (p) => p.sql.carregar('sqlite:quintabel.db'), { tipo: 'sql', op: 'load', db: 'sqlite:quintabel.db' }, 'sqlite:quintabel.db', 'sqlite:quintabel.db'],
  ['executar', (p) => p.sql.executar('d', 'DELETE FROM x WHERE id = $1', [3]), { tipo: 'sql', op: 'execute', db: 'd', query: 'DELETE FROM x WHERE id = $1', values: [3] }, [1, 9], [1, 9]],
  ['executar em transação', (p) => p.sql.executar('d', 'UPDATE x SET a = 1', [], 't1'), { tipo: 'sql', op: 'execute', db: 'd', query: 'UPDATE x SET a = 1', values: [], tx: 't1' }, [2, null], [2, null]],
  ['selecionar', (p) => p.sql.selecionar('d', 'SELECT 1 AS um'), { tipo: 'sql', op: 'select', db: 'd', query: 'SELECT 1 AS um', values: [] }, [{ um: 1 }], [{ um: 1 }]],
  ['fechar', (p) => p.sql.fechar('d'), { tipo: 'sql', op: 'close', db: 'd' }, null, undefined],
  ['iniciar', (p) => p.sql.iniciar('d'), { tipo: 'sql', op: 'begin', db: 'd' }, 't7', 't7'],
  ['confirmar', (p) => p.sql.confirmar('d', 't7'), { tipo: 'sql', op: 'commit', db: 'd', tx: 't7' }, null, undefined],
  ['reverter', (p) => p.sql.reverter('d', 't7'), { tipo: 'sql', op: 'rollback', db: 'd', tx: 't7' }, null, undefined],
  ['escolherArquivo', (p) => p.escolherArquivo('Abrir', filtros), { tipo: 'dialogo', op: 'abrir', titulo: 'Abrir', filtros }, '/b/x.db', '/b/x.db'],
  ['escolherPasta', (p) => p.escolherPasta('Pasta'), { tipo: 'dialogo', op: 'pasta', titulo: 'Pasta' }, null, null],
  ['salvarArquivo', (p) => p.salvarArquivo('Salvar', 'a.db', filtros), { tipo: 'dialogo', op: 'salvar', titulo: 'Salvar', nome: 'a.db', filtros }, '/b/a.db', '/b/a.db'],
  ['abrirEndereco', (p) => p.abrirEndereco('https://wa.me/55'), { tipo: 'shell', op: 'abrir_endereco', endereco: 'https://wa.me/55' }, null, undefined],
  ['abrirArquivo', (p) => p.abrirArquivo('/docs/a.pdf'), { tipo: 'shell', op: 'abrir_arquivo', caminho: '/docs/a.pdf' }, null, undefined],
  ['mostrarNaPasta', (p) => p.mostrarNaPasta(['/docs/a.pdf', '/docs/b.pdf']), { tipo: 'shell', op: 'mostrar_na_pasta', caminhos: ['/docs/a.pdf', '/docs/b.pdf'] }, null, undefined],
  ['mostrarNaPasta de um caminho', (p) => p.mostrarNaPasta('/docs/a.pdf'), { tipo: 'shell', op: 'mostrar_na_pasta', caminhos: ['/docs/a.pdf'] }, null, undefined],
  ['lerVersao', (p) => p.lerVersao(), { tipo: 'versao' }, '1.1.1', '1.1.1'],
];

describe('in the application window', () => {
  it.each(chamadas)('%s', async (_, chamar, pedido, resposta, resultado) => {
    const postMessage = janela(async () => JSON.stringify(resposta));
    const buscar = servidorHttp(() => Response.json({ ok: 'errado' }));
    await expect(chamar(ponte)).resolves.toEqual(resultado);
    expect(postMessage).toHaveBeenCalledTimes(1);
    expect(JSON.parse(postMessage.mock.calls[0][0])).toEqual(pedido);
    expect(buscar).not.toHaveBeenCalled();
  });

  it.each([
    ['a failure text', 'no such table: nada'],
    ['an Error', new Error('no such table: nada')],
    ['an object with a message', { name: 'WebKitError', message: 'no such table: nada' }],
  ])('rejects with the plain text when the host rejects with %s', async (_, falha) => {
    janela(() => Promise.reject(falha));
    await expect(ponte.sql.selecionar('d', 'SELECT * FROM nada')).rejects.toBe('no such table: nada');
  });
});

describe('over the loopback server', () => {
  it.each(chamadas)('%s', async (_, chamar, pedido, resposta, resultado) => {
    const buscar = servidorHttp(() => Response.json({ ok: resposta }));
    await expect(chamar(ponte)).resolves.toEqual(resultado);
    const [endereco, init] = buscar.mock.calls[0];
    expect(endereco).toBe('/api');
    expect(init).toMatchObject({ method: 'POST', credentials: 'same-origin' });
    expect(JSON.parse(String(init.body))).toEqual(pedido);
  });

  it('sends the token to the server given by usarServidor', async () => {
    const buscar = servidorHttp(() => Response.json({ ok: '1.1.1' }));
    ponte.usarServidor('http://127.0.0.1:4321/', 'abc123');
    await ponte.lerVersao();
    const [endereco, init] = buscar.mock.calls[0];
    expect(endereco).toBe('http://127.0.0.1:4321/api');
    expect(new Headers(init.headers).get('X-Quintabel-Token')).toBe('abc123');
  });

  it.each([
    ['a failure answer', () => Response.json({ erro: 'UNIQUE constraint failed: x.id' }), 'UNIQUE constraint failed: x.id'],
    ['a refused request', () => new Response('', { status: 403 }), 'O programa recusou o pedido (HTTP 403).'],
    ['a broken connection', () => Promise.reject(new TypeError('fetch failed')), 'fetch failed'],
    ['an answer that is not JSON', () => new Response('<html>'), expect.stringMatching(/JSON/)],
  ])('rejects with the plain text on %s', async (_, responder, texto) => {
    servidorHttp(responder);
    const falha = await ponte.invocar('arquivo_log').catch((e: unknown) => e);
    expect(typeof falha).toBe('string');
    expect(falha).toEqual(texto);
  });
});
