import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { executar, gravarItens, nativo, salvarEmpresa } from '../data/banco';
import type { Cliente } from '../data/tipos';
import { gerarParcelas } from '../sales/parcelas';
import { gravarParcelas } from '../sales/recebimentos';
import { iniciarServidor, type ServidorDeTeste } from '../testes/servidor';
import type { Documento } from './documento';
import { abrirDocumento, enviarWhatsApp, nomeDeArquivo, primeiroNome, salvarComo } from './entrega';
import { novoDocumento } from './kit';
import { gerarRecibo } from './recibo';
import { clienteDeTeste, empresaDeTeste } from '../testes/dados';

describe('nomeDeArquivo and primeiroNome', () => {
  it.each([
    ['Oficina Três Irmãos', 'Oficina_Tres_Irmaos'],
    ['Açougue São João', 'Acougue_Sao_Joao'],
    ['Padaria & Filhos Ltda.', 'Padaria_Filhos_Ltda_'],
    [' Bar do Zé ', '_Bar_do_Ze_'],
    ['Auto Peças Conceição Comércio de Peças Automotivas Ltda', 'Auto_Pecas_Conceicao_Comercio_de_Pecas_A'],
    ['../../etc/passwd', '_etc_passwd'],
    ['', ''],
  ])('nomeDeArquivo(%j) is %j', (texto, nome) => {
    expect(nomeDeArquivo(texto)).toBe(nome);
  });

  it.each([
    ['  Casa   Verde ', 'Casa'],
    ['Oficina Três Irmãos', 'Oficina'],
    ['Maria', 'Maria'],
    ['   ', ''],
  ])('primeiroNome(%j) is %j', (nome, primeiro) => {
    expect(primeiroNome(nome)).toBe(primeiro);
  });
});

describe('delivery through the host', () => {
  let servidor: ServidorDeTeste;
  let chamadasAntes = 0;

  async function novasChamadas(): Promise<unknown[]> {
    return (await servidor.chamadasShell()).slice(chamadasAntes);
  }

  function arquivosEm(pasta: string): string[] {
    return readdirSync(pasta, { recursive: true, encoding: 'utf8' }).filter((nome) => nome.endsWith('.pdf'));
  }

  async function documento(cliente: Cliente | undefined, resumo = 'Olá Ana!\n— Padaria'): Promise<Documento> {
    return { doc: await novoDocumento(), arquivo: 'Recibo_000001_Ana.pdf', pasta: 'Recibos', cliente, resumo };
  }

  beforeAll(async () => {
    servidor = await iniciarServidor();
    await salvarEmpresa(empresaDeTeste());
    await executar("INSERT INTO clientes (id, nome) VALUES (1, 'Oficina Três Irmãos')");
    await executar("INSERT INTO vendas (id, cliente_id, data_venda, total) VALUES (42, 1, '2024-03-05', 30)");
    await gravarItens('itens_venda', 42, [{ quantidade: 3, descricao: 'Bolo', valor_unitario: 10, subtotal: 30 }]);
    await gravarParcelas(
      42,
      gerarParcelas({ forma: 'avista', total: 30, dataVenda: '2024-03-05', entrada: 0, parcelas: 1, primeiroVencimento: '' }),
      { clienteId: 1, meio: 'Pix' },
    );
  });

  afterAll(async () => {
    await servidor?.parar();
  });

  beforeEach(async () => {
    chamadasAntes = (await servidor.chamadasShell()).length;
  });

  it('abrirDocumento writes the receipt into its folder, over the earlier copy, and opens it', async () => {
    await abrirDocumento(gerarRecibo(42));
    await abrirDocumento(gerarRecibo(42));
    const chamadas = (await novasChamadas()) as { op: string; caminho: string }[];
    expect(chamadas.map((chamada) => chamada.op)).toEqual(['abrir_arquivo', 'abrir_arquivo']);
    const caminho = chamadas[0].caminho;
    expect(chamadas[1].caminho).toBe(caminho);
    expect(basename(caminho)).toBe('Recibo_000042_Oficina_Tres_Irmaos.pdf');
    expect(basename(dirname(caminho))).toBe('Recibos');
    expect(caminho.startsWith(servidor.documentos)).toBe(true);
    expect(readdirSync(dirname(caminho))).toEqual(['Recibo_000042_Oficina_Tres_Irmaos.pdf']);
    expect(execFileSync('pdfinfo', [caminho], { encoding: 'utf8' })).toMatch(/Pages:\s+1/);
  });

  it('a failed build or a failed save opens and reveals nothing', async () => {
    const antes = arquivosEm(servidor.documentos);
    await expect(abrirDocumento(gerarRecibo(999))).rejects.toThrow('Venda não encontrada.');
    await expect(enviarWhatsApp(gerarRecibo(999))).rejects.toThrow('Venda não encontrada.');

    const pasta = await nativo.pastaDocumentos('Comprovantes');
    rmSync(pasta, { recursive: true });
    writeFileSync(pasta, 'um arquivo onde deveria estar a pasta');
    try {
      const comprovante: Documento = { ...(await documento(clienteDeTeste({ whatsapp: '11987654321' }))), pasta: 'Comprovantes' };
      await expect(abrirDocumento(comprovante)).rejects.toThrow();
      await expect(enviarWhatsApp(comprovante)).rejects.toThrow();
    } finally {
      rmSync(pasta);
      mkdirSync(pasta);
    }
    expect(await novasChamadas()).toEqual([]);
    expect(arquivosEm(servidor.documentos)).toEqual(antes);
  });

  it('deliveries reach the shell in the order asked, whichever document is ready first, past a failed one', async () => {
    let terminarLento!: (pronto: Documento) => void;
    const lento = new Promise<Documento>((resolver) => (terminarLento = resolver));
    const entregas = [
      abrirDocumento(lento),
      abrirDocumento(gerarRecibo(999)),
      enviarWhatsApp(documento(clienteDeTeste({ whatsapp: '11987654321' }))),
    ];
    await new Promise((resolver) => setTimeout(resolver, 200));
    expect(await novasChamadas()).toEqual([]);
    terminarLento({ ...(await documento(undefined)), arquivo: 'Recibo_000002_Bia.pdf' });
    const resultados = await Promise.allSettled(entregas);
    expect(resultados.map((r) => r.status)).toEqual(['fulfilled', 'rejected', 'fulfilled']);
    const chamadas = (await novasChamadas()) as { op: string; caminho?: string; caminhos?: string[] }[];
    expect(chamadas.map((c) => [c.op, basename(c.caminho ?? c.caminhos?.[0] ?? '')])).toEqual([
      ['abrir_arquivo', 'Recibo_000002_Bia.pdf'],
      ['mostrar_na_pasta', 'Recibo_000001_Ana.pdf'],
      ['abrir_endereco', ''],
    ]);
  });

  it('salvarComo writes where the user chose, and nothing when the dialog is cancelled', async () => {
    const antes = arquivosEm(servidor.documentos);
    await servidor.responderDialogo(null);
    expect(await salvarComo(gerarRecibo(42))).toBe(false);
    expect(arquivosEm(servidor.documentos)).toEqual(antes);

    const destino = join(servidor.documentos, 'escolhido.pdf');
    await servidor.responderDialogo(destino);
    expect(await salvarComo(gerarRecibo(42))).toBe(true);
    expect(existsSync(destino)).toBe(true);
    expect(await novasChamadas()).toEqual([]);
  });

  it.each([
    ['a WhatsApp number typed with brackets', { whatsapp: '(11) 98765-4321', telefone: '(11) 3456-7890' }, '5511987654321'],
    ['only a landline', { telefone: '(11) 3456-7890' }, '551134567890'],
    ['a number with the country code', { whatsapp: '+55 11 98765-4321' }, '5511987654321'],
    ['no number', {}, ''],
  ])('enviarWhatsApp for a client with %s', async (_caso, contato, numero) => {
    await enviarWhatsApp(await documento(clienteDeTeste(contato)));
    const chamadas = (await novasChamadas()) as { op: string; caminhos?: string[]; endereco?: string }[];
    expect(chamadas).toHaveLength(2);
    expect(chamadas[0].op).toBe('mostrar_na_pasta');
    expect(chamadas[0].caminhos?.map((caminho) => basename(caminho))).toEqual(['Recibo_000001_Ana.pdf']);
    expect(chamadas[1]).toMatchObject({ op: 'abrir_endereco' });
    const endereco = new URL(chamadas[1].endereco!);
    expect(endereco.pathname).toBe(`/${numero}`);
    expect(endereco.searchParams.get('text')).toBe('Olá Ana!\n— Padaria');
    expect(chamadas[1].endereco).toContain('?text=Ol%C3%A1%20Ana!%0A%E2%80%94%20Padaria');
  });
});
