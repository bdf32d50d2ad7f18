// The program's automation mode itself: what a test can reach through it and
// what it replaces.

import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { abrirProduto, passarPrimeiroUso, type OpcoesProduto, type Produto } from './produto';

let produto: Produto | undefined;

afterEach(async () => {
  await produto?.fechar();
  produto = undefined;
});

async function abrir(opcoes: OpcoesProduto = {}) {
  produto = await abrirProduto(opcoes);
  return produto;
}

/** Sends one request through the page's own channel to the host, as the page's code does. */
async function pedirPelaPagina(p: Produto, pedido: Record<string, unknown>): Promise<unknown> {
  const texto = await p.driver.executeScript<string>(
    'return window.webkit.messageHandlers.quintabel.postMessage(arguments[0]);',
    JSON.stringify(pedido),
  );
  return JSON.parse(texto);
}

describe('automation mode', () => {
  it('dialogs answer what the test queued and shell operations are recorded instead of run', async () => {
    const p = await abrir();
    await passarPrimeiroUso(p);

    await p.responderDialogo('/tmp/backup.db');
    await p.responderDialogo(null);
    const filtros = [{ nome: 'Backup do Quintabel', extensoes: ['db'] }];
    expect(await pedirPelaPagina(p, { tipo: 'dialogo', op: 'abrir', titulo: 'Restaurar', filtros })).toBe('/tmp/backup.db');
    expect(await pedirPelaPagina(p, { tipo: 'dialogo', op: 'salvar', titulo: 'Salvar', nome: 'a.pdf', filtros })).toBeNull();
    // Nothing queued: the double answers as a cancelled dialog.
    expect(await pedirPelaPagina(p, { tipo: 'dialogo', op: 'pasta', titulo: 'Pasta' })).toBeNull();

    const recibo = join(p.documentos, 'Quintabel', 'Recibos', 'Recibo_000001.pdf');
    await pedirPelaPagina(p, { tipo: 'comando', nome: 'salvar_binario', args: { caminho: recibo, dados: [37, 80, 68, 70] } });
    await pedirPelaPagina(p, { tipo: 'shell', op: 'abrir_arquivo', caminho: recibo });
    await pedirPelaPagina(p, { tipo: 'shell', op: 'abrir_endereco', endereco: 'https://wa.me/5511999999999?text=oi' });
    await pedirPelaPagina(p, { tipo: 'shell', op: 'mostrar_na_pasta', caminhos: [recibo] });
    expect(await p.operacoesShell()).toEqual([
      { op: 'abrir_arquivo', caminho: recibo },
      { op: 'abrir_endereco', endereco: 'https://wa.me/5511999999999?text=oi' },
      { op: 'mostrar_na_pasta', caminhos: [recibo] },
    ]);

    // The SQL bridge answers rows, writes included, and failures as the host's text.
    expect(await p.consultar('INSERT INTO configuracoes (chave, valor) VALUES ($1, $2) RETURNING valor', ['teste', 'x']))
      .toEqual([{ valor: 'x' }]);
    expect(await p.consultar('SELECT nome FROM empresa')).toEqual([{ nome: 'Oficina Teste' }]);
    await expect(p.consultar('SELECT * FROM tabela_que_nao_existe')).rejects.toThrow(/no such table: tabela_que_nao_existe/);

    // An answer queued for a dialog that never opens changes nothing; the
    // session still ends with the program closing by itself.
    await p.responderDialogo('/tmp/nunca.db');
    expect(await p.operacoesShell()).toHaveLength(3);
  });
});
