// @vitest-environment jsdom
import { existsSync } from 'node:fs';
import { mkdir, rm } from 'node:fs/promises';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, expect, it, vi } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import { consulta, executar, nativo } from '../data/banco';
import { esperarLinha, linhasAte } from '../testes/log';
import { iniciarServidor, textoDoSistema, type ServidorDeTeste } from '../testes/servidor';
import { Raiz } from './Raiz';

let servidor: ServidorDeTeste;
beforeAll(async () => {
  servidor = await iniciarServidor();
});
afterAll(async () => {
  await servidor?.parar();
  if (servidor) {
    await rm(servidor.dados, { recursive: true, force: true });
    await rm(servidor.documentos, { recursive: true, force: true });
  }
});
afterEach(cleanup);

const NAO_CONCLUIDA =
  'A restauração do backup não foi concluída: não foi possível gravar a cópia de segurança dos dados atuais ' +
  `(${textoDoSistema({ linux: 'Is a directory (os error 21)', windows: 'Access denied (os error 5)' })}); ` +
  'os dados atuais continuam em uso e a restauração será tentada de novo na próxima vez que o Quintabel for aberto.';

it('a restore the host could not complete is shown once as an error notice, and the current data stay', async () => {
  await executar('INSERT INTO clientes (nome) VALUES ($1)', ['Antes do backup']);
  const backup = join(servidor.documentos, 'quintabel_backup.db');
  await executar('VACUUM INTO $1', [backup]);
  await executar('INSERT INTO clientes (nome) VALUES ($1)', ['Depois do backup']);
  // The safety copy cannot take its name, whoever runs the test: a folder has it.
  await mkdir(join(servidor.dados, 'antes_da_restauracao.db', 'ocupado'), { recursive: true });
  // The loopback server runs the start hook again in-process instead of restarting.
  await nativo.restaurar(backup);

  const pedidos = vi.spyOn(nativo, 'avisoDeInicio');
  render(<Raiz />);
  const aviso = await screen.findByRole('alert');
  expect(aviso.textContent).toBe(NAO_CONCLUIDA);
  await screen.findByText('Vamos configurar sua empresa');
  expect(screen.getAllByRole('alert')).toHaveLength(1);
  await esperarLinha(servidor, NAO_CONCLUIDA);
  await esperarLinha(servidor, `erro mostrado ao usuário: ${NAO_CONCLUIDA}`);

  expect(existsSync(join(servidor.dados, 'restaurar.db'))).toBe(true);
  expect(await consulta('SELECT nome FROM clientes ORDER BY id')).toEqual([
    { nome: 'Antes do backup' },
    { nome: 'Depois do backup' },
  ]);

  // The page loads again (the user reloads it): the host has nothing more to tell.
  cleanup();
  render(<Raiz />);
  await screen.findByText('Vamos configurar sua empresa');
  await vi.waitFor(() => expect(pedidos).toHaveBeenCalledTimes(2));
  expect(await pedidos.mock.results[1].value).toBeNull();
  expect(screen.queryByRole('alert')).toBeNull();
  const mostrados = (await linhasAte(servidor, 'marca: fim')).filter((l) => l.startsWith('erro mostrado ao usuário'));
  expect(mostrados).toEqual([`erro mostrado ao usuário: ${NAO_CONCLUIDA}`]);
});
