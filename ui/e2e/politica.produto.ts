// What the page may not do in the real window: leave its origin, open other
// windows, reach host operations that are not offered, or have files opened
// outside the documents area. Each attempt is refused, the page reads the
// refusal back, nothing reaches the desktop and the program stays on screen.

import { mkdir, symlink, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { abrirProduto, passarPrimeiroUso, type Produto } from './produto';
import { esperarTexto } from './tela';

let produto: Produto | undefined;

afterEach(async () => {
  await produto?.fechar();
  produto = undefined;
});

/** Sends one request through the page's own channel; the answer, or the refusal's text. */
async function pedirPelaPagina(p: Produto, pedido: unknown): Promise<{ ok?: unknown; erro?: string }> {
  return p.driver.executeAsyncScript(
    `const pronto = arguments[arguments.length - 1];
     window.webkit.messageHandlers.quintabel.postMessage(arguments[0])
       .then((texto) => pronto({ ok: JSON.parse(texto) }), (erro) => pronto({ erro: String(erro && erro.message || erro) }));`,
    JSON.stringify(pedido),
  );
}

/** The program is still the page that was loaded: same origin, same document, frame on screen. */
async function aindaNoPrograma(p: Produto, marca: string): Promise<void> {
  expect(await p.driver.getCurrentUrl()).toMatch(/^quintabel:\/\/app\//);
  expect(await p.driver.executeScript('return window.__marcaPolitica')).toBe(marca);
  expect((await p.driver.getAllWindowHandles()).length).toBe(1);
  await esperarTexto(p.driver, 'Oficina Teste', { dentro: 'aside' });
}

/** Gives a refused navigation or window time to have happened, had it not been refused. */
async function depoisDeUmInstante(p: Produto): Promise<void> {
  await p.driver.executeAsyncScript('setTimeout(arguments[arguments.length - 1], 1500)');
}

describe('access policy in the product window', () => {
  it('refuses other origins, new windows, unlisted operations and files outside the documents area', async () => {
    const p = await abrirProduto();
    produto = p;
    await passarPrimeiroUso(p);
    // A value only this document holds: a navigation that went through would lose it.
    const marca = `pagina-${Date.now()}`;
    await p.driver.executeScript('window.__marcaPolitica = arguments[0];', marca);

    const navegacoes = [
      'window.location.href = "https://example.com/"',
      'window.location.assign("http://127.0.0.1:9/")',
      'window.location.replace("file:///etc/passwd")',
      'const a = document.createElement("a"); a.href = "https://example.com/ataque"; document.body.append(a); a.click()',
      'const f = document.createElement("form"); f.action = "https://example.com/"; f.method = "post"; document.body.append(f); f.submit()',
    ];
    for (const navegacao of navegacoes) {
      await p.driver.executeScript(navegacao);
      await depoisDeUmInstante(p);
      await aindaNoPrograma(p, marca);
    }

    const janelas = [
      'return window.open("https://example.com/", "_blank")',
      'return window.open("quintabel://app/", "_blank")',
      'return window.open("about:blank")',
    ];
    for (const abertura of janelas) {
      expect(await p.driver.executeScript(abertura), abertura).toBeNull();
      await depoisDeUmInstante(p);
      await aindaNoPrograma(p, marca);
    }
    await p.driver.executeScript(
      'const a = document.createElement("a"); a.href = "https://example.com/"; a.target = "_blank"; document.body.append(a); a.click()',
    );
    await depoisDeUmInstante(p);
    await aindaNoPrograma(p, marca);

    // Only the listed requests exist; anything else is refused with a text, before it runs.
    const naoListados: Array<[unknown, string]> = [
      [{ tipo: 'comando', nome: 'executar', args: { cmd: 'rm -rf ~' } }, 'comando desconhecido: executar'],
      [{ tipo: 'comando', nome: 'abrir_arquivo', args: { caminho: '/etc/passwd' } }, 'comando desconhecido: abrir_arquivo'],
      [{ tipo: 'shell', op: 'executar', cmd: 'xterm' }, 'operação desconhecida: shell.executar'],
      [{ tipo: 'janela', op: 'abrir' }, 'pedido desconhecido: tipo `janela`'],
      [{ tipo: 'sql', op: 'load', db: 'sqlite:/etc/outro.db' }, 'conexão de banco não suportada'],
      [{ tipo: 'shell', op: 'abrir_endereco', endereco: 'file:///etc/passwd' }, 'endereço não permitido'],
      [{ tipo: 'shell', op: 'abrir_endereco', endereco: 'javascript:alert(1)' }, 'endereço não permitido'],
    ];
    for (const [pedido, recusa] of naoListados) {
      const resposta = await pedirPelaPagina(p, pedido);
      expect(resposta.ok, JSON.stringify(pedido)).toBeUndefined();
      expect(resposta.erro, JSON.stringify(pedido)).toContain(recusa);
    }
    expect(await p.driver.executeScript('return typeof window.webkit.messageHandlers.sistema')).toBe('undefined');

    // Files outside Documents/Quintabel, however the path gets there.
    const area = join(p.documentos, 'Quintabel');
    const fora = join(p.documentos, 'fora.pdf');
    await writeFile(fora, '%PDF-1.4 fora');
    await mkdir(join(area, 'Recibos'), { recursive: true });
    await symlink(fora, join(area, 'Recibos', 'atalho.pdf'));
    await symlink(p.documentos, join(area, 'pasta-acima'));
    const caminhosFora = [
      '/etc/passwd',
      fora,
      join(area, '..', 'fora.pdf'),
      join(area, 'Recibos', '..', '..', 'fora.pdf'),
      join(area, 'Recibos', 'atalho.pdf'),
      join(area, 'pasta-acima', 'fora.pdf'),
      area,
      `${area}-vizinha/a.pdf`,
      'Quintabel/Recibos/a.pdf',
    ];
    for (const caminho of caminhosFora) {
      const resposta = await pedirPelaPagina(p, { tipo: 'shell', op: 'abrir_arquivo', caminho });
      expect(resposta.erro, caminho).toBe(`arquivo não permitido: só são abertos arquivos dentro de ${area}`);
    }
    expect(await p.operacoesShell()).toEqual([]);

    // The same channel does open a file inside the area, so the refusals above are the policy's.
    const recibo = join(area, 'Recibos', 'Recibo_000001.pdf');
    await writeFile(recibo, '%PDF-1.4 dentro');
    expect(await pedirPelaPagina(p, { tipo: 'shell', op: 'abrir_arquivo', caminho: recibo })).toEqual({ ok: null });
    expect(await p.operacoesShell()).toEqual([{ op: 'abrir_arquivo', caminho: recibo }]);

    await aindaNoPrograma(p, marca);
  });
});
