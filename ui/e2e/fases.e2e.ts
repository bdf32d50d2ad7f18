import { createHash } from 'node:crypto';
import { mkdir, mkdtemp, rm, rmdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { lerConfig, lerEmpresa, salvarConfig, salvarEmpresa } from '../data/banco';
import { EMPRESA_VAZIA } from '../settings/empresaVazia';
import { conferirSenha, hashCodigo, hashSenha } from '../settings/senha';
import { esperarLinha } from '../testes/log';
import { iniciarServidor, type ServidorDeTeste } from '../testes/servidor';
import { abrirNavegador, type Navegador } from './navegador';

let servidor: ServidorDeTeste | undefined;
let navegador: Navegador | undefined;
const pastas: string[] = [];

afterEach(async () => {
  await navegador?.fechar();
  await servidor?.parar();
  navegador = servidor = undefined;
  for (const pasta of pastas.splice(0)) await rm(pasta, { recursive: true, force: true });
});

/** Starts the server, lets `preparar` write through the data layer, then opens the page. */
async function abrir({ dados, preparar }: { dados?: string; preparar?: () => Promise<void> } = {}) {
  servidor = await iniciarServidor({ dados });
  await preparar?.();
  navegador = await abrirNavegador(servidor);
  return { servidor, pagina: navegador.pagina };
}

const EMPRESA = { ...EMPRESA_VAZIA, nome: 'Papelaria Aurora' };

async function empresaComSenha(senhaHash: string, codigo = '') {
  await salvarEmpresa(EMPRESA);
  await salvarConfig('senha_hash', senhaHash);
  await salvarConfig('senha_recuperacao_hash', codigo === '' ? '' : await hashCodigo(codigo));
}

describe('start phases', () => {
  it('a new database asks for the company, then opens the frame on Painel', async () => {
    const { servidor, pagina } = await abrir();
    await pagina.getByText('Vamos configurar sua empresa').waitFor();
    await esperarLinha(servidor, 'tela carregada');
    await esperarLinha(servidor, /^banco aberto: migração 2/);
    await pagina.screenshot({ path: '/tmp/quintabel-primeiro-uso.png' });

    await pagina.getByLabel('Nome da empresa *').fill('   ');
    await pagina.getByRole('button', { name: 'Começar a usar' }).click();
    await pagina.getByText('Informe o nome da empresa.').waitFor();

    await pagina.getByLabel('Nome da empresa *').fill('  Oficina do Zé Ltda.  ');
    await pagina.getByLabel('UF').pressSequentially('spx');
    expect(await pagina.getByLabel('UF').inputValue()).toBe('SP');
    await pagina.getByRole('button', { name: 'Começar a usar' }).click();

    await pagina.getByText('Bem-vindo!').waitFor();
    const barra = pagina.locator('aside');
    await barra.getByText('Oficina do Zé Ltda.', { exact: true }).waitFor();
    expect(await barra.locator('[aria-current="page"]').textContent()).toBe('Painel');
    await pagina.screenshot({ path: '/tmp/quintabel-moldura.png' });

    expect(await lerEmpresa()).toMatchObject({ nome: 'Oficina do Zé Ltda.', estado: 'SP' });
    expect(navegador?.errosDaPagina).toEqual([]);
  });

  it('a stored password asks for it; a wrong one is refused and the recovery code removes it', async () => {
    const { pagina } = await abrir({ preparar: async () => empresaComSenha(await hashSenha('abcd'), 'ABCD-EFGH-JKMN') });

    const senha = pagina.getByLabel('Senha');
    await senha.waitFor();
    await senha.fill('abce');
    await senha.press('Enter');
    await pagina.getByText('Senha incorreta.').waitFor();
    expect(await senha.inputValue()).toBe('');
    await pagina.screenshot({ path: '/tmp/quintabel-senha.png' });
    await senha.pressSequentially('a');
    await pagina.getByText('Senha incorreta.').waitFor({ state: 'detached' });

    await pagina.getByRole('button', { name: 'Esqueci minha senha' }).click();
    const codigo = pagina.getByLabel('Código de recuperação');
    await codigo.fill('abcd efgh jkmp');
    await pagina.getByRole('button', { name: 'Remover senha e entrar' }).click();
    await pagina.getByText('Código de recuperação incorreto.').waitFor();
    await pagina.screenshot({ path: '/tmp/quintabel-recuperacao.png' });

    await codigo.fill('abcd efgh jkmn');
    await pagina.getByRole('button', { name: 'Remover senha e entrar' }).click();
    await pagina.getByText('Senha removida. Se quiser, defina uma nova em Configurações.').waitFor();
    await pagina.locator('aside').getByText('Papelaria Aurora').waitFor();
    expect(await lerConfig()).toMatchObject({ senha_hash: '', senha_recuperacao_hash: '' });
  });

  it('a password stored in the old hex form opens the frame and is stored again salted', async () => {
    const antigo = createHash('sha256').update('lamparina-zeta-q7x:ção 123').digest('hex');
    const { pagina } = await abrir({ preparar: () => empresaComSenha(antigo) });

    await pagina.getByLabel('Senha').fill('ção 123');
    await pagina.getByRole('button', { name: 'Entrar' }).click();
    await pagina.locator('aside').getByText('Papelaria Aurora').waitFor();

    await expect.poll(async () => (await lerConfig()).senha_hash, { timeout: 10000 }).toMatch(/^pbkdf2-sha256\$/);
    expect(await conferirSenha('ção 123', (await lerConfig()).senha_hash)).toBe(true);
  });

  it('an unhandled failure is shown and logged', async () => {
    const { servidor, pagina } = await abrir({ preparar: () => salvarEmpresa(EMPRESA) });
    await pagina.locator('aside').getByText('Papelaria Aurora').waitFor();
    await pagina.evaluate(() => {
      void Promise.reject(new Error('falha de teste'));
    });
    await pagina.getByText('Erro: falha de teste').waitFor();
    await esperarLinha(servidor, 'ERRO não tratado: falha de teste');
  });

  it('a database that cannot be opened is reported, and trying again opens it', async () => {
    const dados = await mkdtemp(join(tmpdir(), 'quintabel-dados-'));
    pastas.push(dados);
    // A folder where the database file should be makes every opening fail.
    await mkdir(join(dados, 'quintabel.db'));
    const { servidor, pagina } = await abrir({ dados });

    const painel = pagina.getByText(/^Não foi possível abrir o banco de dados: /).first();
    await painel.waitFor();
    await pagina.getByText(/^Erro: Não foi possível abrir o banco de dados: /).waitFor();
    await esperarLinha(servidor, /^ERRO não tratado: Não foi possível abrir o banco de dados: /);

    await rmdir(join(dados, 'quintabel.db'));
    await pagina.getByRole('button', { name: 'Tentar novamente' }).click();
    await pagina.getByText('Vamos configurar sua empresa').waitFor();
  });
});
