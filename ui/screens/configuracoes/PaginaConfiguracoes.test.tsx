// @vitest-environment jsdom
import { mkdtemp } from 'node:fs/promises';
import { existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, configure, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { executar, lerConfig, lerEmpresa, nativo, salvarConfig, salvarEmpresa } from '../../data/banco';
import type { Empresa } from '../../data/tipos';
import { LIMITE_RODAPE } from '../../documents/kit';
import { ProvedorInterface } from '../../frame/ProvedorInterface';
import { iniciarServidor, type ServidorDeTeste } from '../../testes/servidor';
import { EMPRESA_VAZIA } from '../../settings/empresaVazia';
import { PaginaConfiguracoes } from './PaginaConfiguracoes';
import { prepararLogo } from '../../settings/prepararLogo';
import { conferirCodigo, conferirSenha } from '../../settings/senha';

// The canvas that scales a picked image is not in this test's document; the
// scaling has its own tests, and the real window picks real files.
vi.mock('../../settings/prepararLogo', () => ({ prepararLogo: vi.fn() }));

// The page reads the company, the settings and the Pix key from a real server,
// which on a busy machine takes more than the library's one second.
configure({ asyncUtilTimeout: 5000 });

const LOGO = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=';
const EMPRESA: Empresa = { ...EMPRESA_VAZIA, nome: 'Padaria Central', cidade: 'Recife', estado: 'PE', logo: LOGO, rodape: 'Volte sempre' };

let servidor: ServidorDeTeste;
let registro: string;
beforeAll(async () => {
  servidor = await iniciarServidor();
  registro = await nativo.arquivoLog();
});
afterAll(async () => {
  await servidor?.parar();
});

beforeEach(async () => {
  await salvarEmpresa(EMPRESA);
  await executar('DELETE FROM configuracoes');
});
afterEach(cleanup);

function abrir() {
  const usuario = userEvent.setup();
  render(
    <ProvedorInterface>
      <PaginaConfiguracoes />
    </ProvedorInterface>,
  );
  return usuario;
}

const secao = (titulo: string) => within(screen.getByRole('region', { name: titulo }));

async function aviso(texto: string, papel: 'status' | 'alert' = 'status') {
  await waitFor(() => expect(screen.getAllByRole(papel).map((a) => a.textContent)).toContain(texto));
}

describe('opening the page', () => {
  it('shows the stored company, the default backup folder, the log file and the version', async () => {
    const padrao = join(await nativo.pastaDocumentos(''), 'Backups');
    rmSync(padrao, { recursive: true, force: true });
    abrir();
    expect(await screen.findByDisplayValue('Padaria Central')).toBeTruthy();
    expect(screen.getByDisplayValue('Volte sempre')).toBeTruthy();
    expect((screen.getByAltText('Logo da empresa') as HTMLImageElement).src).toBe(LOGO);
    const backup = secao('Backup');
    await waitFor(() => expect(backup.getByText(/^Pasta:/).textContent).toBe(`Pasta: ${padrao} (padrão)Último: ainda não realizado · são mantidas as 8 cópias mais recentes.`));
    await waitFor(() => expect(secao('Diagnóstico').getByText(/^Arquivo:/).textContent).toBe(`Arquivo: ${registro}`));
    expect(secao('Diagnóstico').getByRole('button', { name: 'Mostrar o arquivo' })).toHaveProperty('disabled', false);
    expect(await screen.findByText('Quintabel versão 1.1.1')).toBeTruthy();
    expect(secao('Senha de acesso').getByRole('button', { name: 'Definir senha' })).toBeTruthy();
    // Shown, not made: the folder appears with the first backup written there.
    expect(existsSync(padrao)).toBe(false);
  });

  it('shows a chosen folder and the date of the last run, and makes no default folder', async () => {
    const padrao = join(await nativo.pastaDocumentos(''), 'Backups');
    rmSync(padrao, { recursive: true, force: true });
    await salvarConfig('backup_pasta', '/mnt/pendrive/cópias');
    await salvarConfig('backup_ultimo', '2024-03-08');
    abrir();
    await waitFor(() =>
      expect(secao('Backup').getByText(/^Pasta:/).textContent).toBe(
        'Pasta: /mnt/pendrive/cópiasÚltimo: 08/03/2024 · são mantidas as 8 cópias mais recentes.',
      ),
    );
    expect(existsSync(padrao)).toBe(false);
  });

  it('shows an empty form when the database has no company, and saving creates it', async () => {
    await executar('DELETE FROM empresa');
    const usuario = abrir();
    const nome = await screen.findByLabelText(/Nome da empresa/);
    expect((nome as HTMLInputElement).value).toBe('');
    await usuario.type(nome, 'Nova Loja');
    await usuario.click(screen.getByRole('button', { name: 'Salvar dados' }));
    await aviso('Dados da empresa salvos.');
    expect(await lerEmpresa()).toMatchObject({ ...EMPRESA_VAZIA, nome: 'Nova Loja' });
  });
});

describe('company data', () => {
  it('saves the edited record as typed, name not trimmed', async () => {
    const usuario = abrir();
    const nome = await screen.findByDisplayValue('Padaria Central');
    await usuario.clear(nome);
    await usuario.type(nome, ' Padaria Nova ');
    const rodape = screen.getByLabelText(/^Rodapé dos documentos/);
    await usuario.clear(rodape);
    await usuario.type(rodape, 'Garantia de 90 dias');
    await usuario.click(screen.getByRole('button', { name: 'Salvar dados' }));
    await aviso('Dados da empresa salvos.');
    expect(await lerEmpresa()).toMatchObject({ nome: ' Padaria Nova ', rodape: 'Garantia de 90 dias', logo: LOGO });
  });

  it.each<[string, Partial<Empresa>, string]>([
    ['a name of blanks', { nome: '   ' }, 'Informe o nome da empresa.'],
    ['a footer kept from before the limit', { rodape: 'x'.repeat(LIMITE_RODAPE + 20) }, 'O rodapé dos documentos não cabe em 3 linhas. Encurte o texto.'],
  ])('refuses %s and stores nothing', async (_, mudanca, texto) => {
    const mostrada = { ...EMPRESA, ...mudanca };
    await salvarEmpresa(mostrada);
    const usuario = abrir();
    await waitFor(() => expect(screen.getByLabelText(/^Rodapé dos documentos/)).toHaveProperty('value', mostrada.rodape));
    await waitFor(() => expect(screen.getByLabelText(/^Nome da empresa/)).toHaveProperty('value', mostrada.nome));
    // Stored again as before, so a save that got through would show.
    await salvarEmpresa(EMPRESA);
    await usuario.click(screen.getByRole('button', { name: 'Salvar dados' }));
    await aviso(texto, 'alert');
    expect(await lerEmpresa()).toMatchObject(EMPRESA);
  });

  it('stops the footer at the length that fits the documents and says so', async () => {
    const usuario = abrir();
    const rodape = await screen.findByDisplayValue('Volte sempre');
    await usuario.clear(rodape);
    await usuario.type(rodape, 'a'.repeat(LIMITE_RODAPE + 5));
    expect((rodape as HTMLInputElement).value).toHaveLength(LIMITE_RODAPE);
    expect(screen.getByText(new RegExp(`Até ${LIMITE_RODAPE} caracteres, em no máximo 3 linhas nos documentos`))).toBeTruthy();
  });

  it('changes the logo only in the form until it is saved', async () => {
    const outro = LOGO.replace('AAAAC0', 'AAAAD0');
    vi.mocked(prepararLogo).mockResolvedValue(outro);
    const usuario = abrir();
    const imagem = await screen.findByAltText('Logo da empresa');
    const seletor = screen.getByTestId('arquivo-logo') as HTMLInputElement;
    await usuario.upload(seletor, new File(['png'], 'logo.png', { type: 'image/png' }));
    await waitFor(() => expect(imagem).toHaveProperty('src', outro));
    expect(seletor.value).toBe('');
    expect((await lerEmpresa())?.logo).toBe(LOGO);

    await usuario.click(screen.getByRole('button', { name: 'Remover' }));
    expect(screen.queryByAltText('Logo da empresa')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Remover' })).toBeNull();
    expect((await lerEmpresa())?.logo).toBe(LOGO);

    await usuario.click(screen.getByRole('button', { name: 'Salvar dados' }));
    await aviso('Dados da empresa salvos.');
    expect((await lerEmpresa())?.logo).toBe('');
  });
});

describe('password', () => {
  it('refuses a short or mismatched password and stores nothing', async () => {
    const usuario = abrir();
    const senha = secao('Senha de acesso');
    for (const [nova, repetir, texto] of [
      ['abc', 'abc', 'A senha precisa ter pelo menos 4 caracteres.'],
      ['abcd', 'abce', 'As senhas não conferem.'],
    ]) {
      await usuario.clear(senha.getByLabelText('Nova senha'));
      await usuario.type(senha.getByLabelText('Nova senha'), nova);
      await usuario.clear(senha.getByLabelText('Repita a senha'));
      await usuario.type(senha.getByLabelText('Repita a senha'), repetir);
      await usuario.click(senha.getByRole('button', { name: 'Definir senha' }));
      await aviso(texto, 'alert');
    }
    expect((await lerConfig()).senha_hash ?? '').toBe('');
  });

  it('sets a password, shows its recovery code once, replaces the code and removes the password', async () => {
    const usuario = abrir();
    const senha = secao('Senha de acesso');
    await usuario.type(senha.getByLabelText('Nova senha'), 'pão 1234');
    await usuario.type(senha.getByLabelText('Repita a senha'), 'pão 1234');
    await usuario.click(senha.getByRole('button', { name: 'Definir senha' }));

    const dialogo = await screen.findByRole('dialog', { name: 'Anote seu código de recuperação' }, { timeout: 10000 });
    const codigo = within(dialogo).getByText(/^[A-Z0-9]{4}-[A-Z0-9]{4}-[A-Z0-9]{4}$/).textContent!;
    const config = await lerConfig();
    expect(await conferirSenha('pão 1234', config.senha_hash)).toBe(true);
    expect(await conferirCodigo(codigo, config.senha_recuperacao_hash)).toBe(true);
    await senha.findByText('Uma senha é pedida ao abrir o Quintabel.');
    await usuario.click(within(dialogo).getByRole('button', { name: 'Já anotei' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.queryByText(codigo)).toBeNull();
    await aviso('Senha definida. Ela será pedida ao abrir o Quintabel.');

    await usuario.click(senha.getByRole('button', { name: 'Novo código de recuperação' }));
    const pergunta = await screen.findByRole('dialog', { name: 'Novo código de recuperação' });
    expect(within(pergunta).getByText('Um novo código será gerado e o anterior deixará de funcionar.')).toBeTruthy();
    await usuario.click(within(pergunta).getByRole('button', { name: 'Gerar novo código' }));
    const outro = await screen.findByRole('dialog', { name: 'Anote seu código de recuperação' }, { timeout: 10000 });
    const novoCodigo = within(outro).getByText(/^[A-Z0-9]{4}-[A-Z0-9]{4}-[A-Z0-9]{4}$/).textContent!;
    const depois = await lerConfig();
    expect(await conferirCodigo(codigo, depois.senha_recuperacao_hash)).toBe(false);
    expect(await conferirCodigo(novoCodigo, depois.senha_recuperacao_hash)).toBe(true);
    expect(depois.senha_hash).toBe(config.senha_hash);
    await usuario.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();

    await usuario.click(senha.getByRole('button', { name: 'Remover senha' }));
    const remover = await screen.findByRole('dialog', { name: 'Remover senha' });
    expect(within(remover).getByText('O Quintabel passará a abrir sem pedir senha.')).toBeTruthy();
    await usuario.click(within(remover).getByRole('button', { name: 'Remover' }));
    await aviso('Senha removida.');
    await senha.findByRole('button', { name: 'Definir senha' });
    expect(await lerConfig()).toMatchObject({ senha_hash: '', senha_recuperacao_hash: '' });
    expect(senha.getByText(/Esqueceu a senha\?/).textContent).toBe(
      'Esqueceu a senha? Na tela de senha, clique em “Esqueci minha senha” e use o código de recuperação.',
    );
  });

  it.each([['Novo código de recuperação'], ['Remover senha']])('"%s" changes nothing when not confirmed', async (botao) => {
    await salvarConfig('senha_hash', 'guardado');
    await salvarConfig('senha_recuperacao_hash', 'codigo guardado');
    const usuario = abrir();
    await usuario.click(await secao('Senha de acesso').findByRole('button', { name: botao }));
    await usuario.click(within(await screen.findByRole('dialog', { name: botao })).getByRole('button', { name: 'Cancelar' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(await lerConfig()).toMatchObject({ senha_hash: 'guardado', senha_recuperacao_hash: 'codigo guardado' });
    expect(screen.queryAllByRole('status')).toEqual([]);
  });
});

describe('backup and diagnostics', () => {
  it('chooses the automatic folder and shows it with the last run forgotten', async () => {
    await salvarConfig('backup_ultimo', '2024-03-08');
    const pasta = await mkdtemp(join(tmpdir(), 'quintabel-backups-'));
    const usuario = abrir();
    const backup = secao('Backup');
    await backup.findByText(/08\/03\/2024/);
    await servidor.responderDialogo(pasta);
    await usuario.click(backup.getByRole('button', { name: 'Escolher pasta' }));
    await aviso('Pasta de backup automático definida. O próximo backup será feito ao abrir o programa.');
    await waitFor(() =>
      expect(backup.getByText(/^Pasta:/).textContent).toBe(
        `Pasta: ${pasta}Último: ainda não realizado · são mantidas as 8 cópias mais recentes.`,
      ),
    );
  });

  it('makes a backup now where the user saves it', async () => {
    const destino = join(await mkdtemp(join(tmpdir(), 'quintabel-backups-')), 'copia.db');
    const usuario = abrir();
    await servidor.responderDialogo(destino);
    await usuario.click(secao('Backup').getByRole('button', { name: 'Fazer backup agora' }));
    await aviso('Backup salvo com sucesso.');
    expect(existsSync(destino)).toBe(true);
  });

  it('"Mostrar o arquivo" shows the log file in its folder', async () => {
    const usuario = abrir();
    const diagnostico = secao('Diagnóstico');
    await diagnostico.findByText(registro);
    const antes = (await servidor.chamadasShell()).length;
    await usuario.click(diagnostico.getByRole('button', { name: 'Mostrar o arquivo' }));
    await waitFor(async () =>
      expect((await servidor.chamadasShell()).slice(antes)).toEqual([{ op: 'mostrar_na_pasta', caminhos: [registro] }]),
    );
  });
});
